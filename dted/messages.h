// The texts the user sees. Window and command line show the same words.
#pragma once

#include <string>

namespace dted::text {

// These are inline constants, so each source file that includes the header shares one definition.
inline const char* const kInputInvalid = "Input file is invalid!";
inline const char* const kOutputInvalid = "Output file is invalid!";
inline const char* const kInputMissing = "Input file does not exist!";
// A question rather than a statement, as is kConvertAnyway: both expect a yes or no from the user.
inline const char* const kOverwriteQuestion = "Over-write existing output file?";
inline const char* const kOutOfMemory = "Not enough memory";
inline const char* const kWritten = "File written successfully";
inline const char* const kNotDtedCell = "Input file is not a DTED cell!";
// Also the failure RecordSource reports when a file ends before the records asked of it.
inline const char* const kTooShort = "Input file is too short!";
inline const char* const kDamaged = "Input file is damaged!";
inline const char* const kHeaderUntrue = "Input file's header does not fit its cell!";
inline const char* const kConvertAnyway = "Convert anyway?";

// Captions are kept apart from the texts, so one caption can serve several messages.
inline const char* const kErrorCaption = "ERROR!";
inline const char* const kConfirmCaption = "Confirm";
inline const char* const kSuccessCaption = "Success!";
inline const char* const kWarningCaption = "Warning!";

// Takes the levels as digit characters, not numbers: '0' and '2' give "Level 0 cannot be converted
// to Level 2!". Starting from a std::string makes each + append to it.
inline std::string levelPairRefused(char inputLevel, char outputLevel) {
    return std::string("Level ") + inputLevel + " cannot be converted to Level " + outputLevel + "!";
}

// What an output converted from a damaged cell after a Yes carries.
inline std::string damageCarried(int damagedRecords) {
    // The verb is "carry" in both branches because its subject is the output records, which are
    // plural even when a single input record is damaged. The parentheses are needed, as + binds
    // more tightly than the conditional.
    return std::to_string(damagedRecords) +
           (damagedRecords == 1 ? " damaged input record; the records made from it carry"
                                : " damaged input records; the records made from them carry") +
           " checksums that do not verify";
}

// Takes the level as a number, unlike levelPairRefused, and so needs std::to_string.
inline std::string notLevelCell(int level) { return "Input file is not a Level " + std::to_string(level) + " cell!"; }

inline std::string cannotBecomeLevel(int level) {
    return "Input file cannot become a Level " + std::to_string(level) + " cell!";
}

}  // namespace dted::text
