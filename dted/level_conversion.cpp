/*
 * Changes a cell's level in two stages that share the global header store. checkLevelChange tests
 * the counts and intervals without altering them; streamCell then patches the store, sends the
 * header and passes the records to the conversion for that pair of levels, or copies them when the
 * levels are equal. The check has to come first, because patching assumes that each interval
 * parses and scales exactly. Patching also overwrites the store, so a second conversion needs the
 * header read again.
 */
#include "dted/level_conversion.h"

#include <cstring>

#include "dted/digit_field.h"
#include "dted/dted_levels.h"
#include "dted/header_store.h"
#include "dted/messages.h"

namespace dted {

namespace {

// The interval fields, each patched from its own value: the UHL and the DSI
// normally agree, but a converter has no business reconciling them.
struct IntervalField {
    char* store;
    const char* name;
};
const IntervalField kIntervalFields[] = {{cUHLLONINTERVAL, "longitude interval"},
                                         {cUHLLATINTERVAL, "latitude interval"},
                                         {cDSILATINTERVAL, "DSI latitude interval"},
                                         {cDSILONINTERVAL, "DSI longitude interval"}};
constexpr int kLargestDigitField = 9999;
constexpr std::size_t kLevelDigit = 4;  // "DTED1": the level is the fifth character

using PairConversion = void (*)(const DamagedRecords&, RecordSource&, RecordStream&);
// Indexed [from][to]. The diagonal is null because equal levels take the copying path in
// streamCell and must not reach this table.
const PairConversion kConversions[kLevelCount][kLevelCount] = {
    {nullptr, convertLevel0_Level1, convertLevel0_Level2},
    {convertLevel1_Level0, nullptr, convertLevel1_Level2},
    {convertLevel2_Level0, convertLevel2_Level1, nullptr},
};

// Lines are posts with gaps between them, so the gaps are scaled and the closing line added back:
// 121 lines from Level 0 to 1 give 10 × 120 + 1 = 1201, and 1201 going back give 121.
int convertedLines(int from, int to, int lines) {
    const int factor = levelFactor(from, to);
    return to > from ? factor * (lines - 1) + 1 : (lines - 1) / factor + 1;
}

// The store's fields have no terminating null, so the width must be given.
std::string fieldText(const char* store) { return "\"" + std::string(store, kDigitFieldWidth) + "\""; }

// What keeps the interval fields from being scaled, or "".
std::string intervalProblem(int from, int to) {
    const int factor = levelFactor(from, to);
    for (const auto& field : kIntervalFields) {
        const auto value = parseFourDigits(field.store);
        if (!value) return std::string(field.name) + " " + fieldText(field.store) + " is not a number";
        // Going up divides the interval, and a remainder would be lost: 0300 by 10 gives 0030, but
        // 0015 by 10 is refused.
        if (to > from && *value % factor != 0) {
            return std::string(field.name) + " " + fieldText(field.store) + " does not divide by " +
                   std::to_string(factor);
        }
        // Going down multiplies, so 1000 by 10 is refused: 10000 needs five digits.
        if (to<from&& * value * factor> kLargestDigitField) {
            return std::string(field.name) + " " + fieldText(field.store) + " times " + std::to_string(factor) +
                   " does not fit four digits";
        }
    }
    return "";
}

// For a cell whose counts do not fit the level its name gives: the level
// its DSI designator names, when the counts fit that one, as the name to
// give it ("; its header says DTED0: name it .dt0"), or "".
std::string designatedLevelHint(int lines, int points) {
    const char digit = cDSIDTEDLEVEL[kLevelDigit];
    const int level = digit - '0';
    if (std::strncmp(cDSIDTEDLEVEL, "DTED", kLevelDigit) != 0 || digit < '0' ||
        !countsFitLevel(level, lines, points)) {
        return "";
    }
    return "; its header says " + std::string(cDSIDTEDLEVEL, kLevelDigit + 1) + ": name it .dt" + digit;
}

// Dereferences each parsed interval unchecked, relying on intervalProblem having passed. Running
// it twice would scale the intervals twice.
void patchHeader(int from, int to, int lines) {
    const int factor = levelFactor(from, to);
    for (const auto& field : kIntervalFields) {
        const int value = *parseFourDigits(field.store);
        writeFourDigits(to > from ? value / factor : value * factor, field.store);
    }
    const int newLines = convertedLines(from, to, lines);
    writeFourDigits(newLines, cUHLLONCOUNT);
    writeFourDigits(newLines, cDSILONCOUNT);
    // Points per line depend on the target level alone, while the line count above follows from
    // the source cell.
    writeFourDigits(kPointsPerLine[to], cUHLLATCOUNT);
    writeFourDigits(kPointsPerLine[to], cDSILATCOUNT);
    cDSIDTEDLEVEL[kLevelDigit] = static_cast<char>('0' + to);
}

// The fields tile the header, so these copies fill all kHeaderLength bytes of the output buffer.
void streamHeader(RecordStream& out) {
    unsigned char* header = out.next(kHeaderLength);
    for (const auto& f : kHeaderFields) std::memcpy(header + f.offset, f.store, f.width);
}

// Copies whole records, checksums included, so damage carries over unchanged. A null record ends
// the loop early, leaving streamCell to report the source's state.
void copyRecords(RecordSource& in, RecordStream& out) {
    for (int d = 0; d < in.lines() && out.ok(); ++d) {
        const unsigned char* record = in.record(d);
        if (!record) return;
        std::memcpy(out.next(in.recordLength()), record, in.recordLength());
    }
}

}  // namespace

files::Result checkLevelChange(int from, int to, const std::string& path) {
    // An unchanged level passes without its counts or intervals being looked at.
    if (from == to) return files::Result::success();
    const auto lines = parseFourDigits(cUHLLONCOUNT);
    const auto points = parseFourDigits(cUHLLATCOUNT);
    const std::string notThisLevel = text::notLevelCell(from);
    if (!lines || !points || !countsFitLevel(from, *lines, *points)) {
        return files::Result::failure(notThisLevel, path + ": " + fieldText(cUHLLONCOUNT) + " longitude lines of " +
                                                        fieldText(cUHLLATCOUNT) + " points" +
                                                        (lines && points ? designatedLevelHint(*lines, *points) : ""));
    }
    if (const std::string problem = intervalProblem(from, to); !problem.empty()) {
        return files::Result::failure(notThisLevel, path + ": " + problem);
    }
    const int factor = levelFactor(from, to);
    // Keeping every factor-th line must also keep the last one: 601 lines by 10 pass, since 600
    // divides, but 600 lines leave 9 over and are refused.
    if (to < from && (*lines - 1) % factor != 0) {
        return files::Result::failure(text::cannotBecomeLevel(to), path + ": " + std::to_string(*lines) +
                                                                       " longitude lines; one less must divide by " +
                                                                       std::to_string(factor));
    }
    return files::Result::success();
}

std::uint64_t streamedLength(int from, int to, int lines, std::size_t recordLength) {
    if (from == to) return kHeaderLength + std::uint64_t{recordLength} * static_cast<std::uint64_t>(lines);
    // The parameter recordLength hides the function of that name, hence the dted:: prefix.
    return kHeaderLength + std::uint64_t{dted::recordLength(kPointsPerLine[to])} *
                               static_cast<std::uint64_t>(convertedLines(from, to, lines));
}

files::Result streamCell(int from, int to, const DamagedRecords& damaged, RecordSource& records, const ByteSink& sink) {
    RecordStream out(sink);
    // Patching must precede streamHeader, which sends whatever the store holds.
    if (from != to) patchHeader(from, to, records.lines());
    streamHeader(out);
    if (from == to) {
        copyRecords(records, out);
    } else {
        const auto lines = static_cast<std::size_t>(records.lines());
        // An empty list means no damage and is widened to one false flag per record.
        const DamagedRecords flags = damaged.empty() ? DamagedRecords(lines, false) : damaged;
        kConversions[from][to](flags, records, out);
    }
    files::Result written = out.finish();
    // A source failure takes precedence, since output cut short by it could still have been
    // written successfully.
    return records.ok() ? written : records.result();
}

}  // namespace dted
