// The header fields a producer sets for the cells it makes (security,
// markings, dates, collection system, accuracies): one table of what each
// holds, where it lies and the syntax the standard gives it, used alike to
// take a value from the command line, to write it and to check a cell.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dted/header_store.h"

namespace dted {

enum class FieldSyntax {
    SecurityCode,  // S, C, R or U
    Markings,      // two letters or digits, or blank
    Text,          // printable ASCII, left-justified
    Letter,        // one of A to Z
    YearMonth,     // YYMM, or 0000 for none
    Code,          // four digits
    Accuracy,      // whole metres, 0 to 9999, or NA
};

// The values of the fields a producer sets, as the user gives them.
struct ProducerValues {
    std::string security = "U";
    std::string markings;
    std::string handling;
    std::string mergeVersion = "A";
    std::string maintenanceDate = "0000";
    std::string mergeDate = "0000";
    std::string maintenanceCode = "0000";
    std::string collectionSystem;
    std::string absoluteHorizontalAccuracy = "NA";
    std::string absoluteVerticalAccuracy = "NA";
    std::string relativeHorizontalAccuracy = "NA";
    std::string relativeVerticalAccuracy = "NA";
};

struct ProducerField {
    const char* option;                  // on harlune-make's command line
    std::string ProducerValues::*value;  // where the value is kept
    FieldSyntax syntax;
    std::vector<field::Span> spans;  // every place the value is written
};

const std::vector<ProducerField>& producerFields();

// The longest value a field takes: its narrowest place.
std::size_t widthOf(const ProducerField& field);

// Whether `value`, as it stands in a cell's field (padded to its width), or
// as a user types it (not padded), follows `syntax`.
bool followsSyntax(FieldSyntax syntax, const std::string& value);

// What the syntax wants, in words: "S, C, R or U".
const char* syntaxWords(FieldSyntax syntax);

// The text a value is written as in a field of `width`: accuracies as four
// digits ("0030") or "NA", everything else as given; padding is the writer's.
std::string fieldText(FieldSyntax syntax, const std::string& value);

}  // namespace dted
