// What a sound cell must be, as one table of rules: each with the stable
// name scripts match on, how grave a breach is, whether a conversion
// refuses it, and what the standard (MIL-PRF-89020B) wants. The converter's
// refusals, harlune-info's summary and harlune-check all speak from it.
#pragma once

#include <string>
#include <vector>

namespace dted {

enum class Severity { Warning, Error };

enum class RuleId {
    RecordSentinel,
    RecordBlockCount,
    RecordLongitudeCount,
    RecordLatitudeCount,
    RecordChecksum,
    HeaderTag,
    FieldDigits,
    FieldDate,
    FieldAngle,
    SecurityCode,
    Datum,
    Edition,
    LevelDesignator,
    LevelDesignatorBlank,
    DesignatorCounts,
    PartialCell,
    AccSubregions,
    FieldText,
    MergeVersion,
    OriginUnreadable,
    OriginSwapped,
    UhlDsiOrigin,
    UhlDsiCounts,
    UhlDsiIntervals,
    IntervalDigits,
    IntervalZero,
    IntervalLevelZone,
    CountsLevel,
    CountsZone,
    NameOrigin,
    NameLevel,
    FileLength,
    PartialCellVoids,
    HeightRange,
    VoidShare,
    Seam,
    Unreadable,
};

struct Rule {
    RuleId id;
    const char* name;  // stable: "uhl-dsi-counts"
    Severity severity;
    bool refuses;       // a conversion, and harlune-info's "sound", refuse a cell that breaks it
    const char* wants;  // what the standard wants
};

const Rule& ruleOf(RuleId id);
const std::vector<Rule>& allRules();

const char* severityName(Severity severity);

// One breach of one rule in one place.
struct Finding {
    RuleId rule;
    std::string where;  // "record 7", "cUHLLONCOUNT at offset 47", "file"
    std::string found;  // what the cell holds there

    const Rule& what() const { return ruleOf(rule); }
    bool isError() const { return what().severity == Severity::Error; }
    // "cUHLLONCOUNT at offset 47: error uhl-dsi-counts: UHL says ...; wants ..."
    std::string line() const;
};

using Findings = std::vector<Finding>;

// The findings a conversion refuses, "; " between them: "rule: found
// (where), wants ..."; empty when there are none.
std::string refusalText(const Findings& findings);

}  // namespace dted
