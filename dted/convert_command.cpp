#include "convert_command.h"

#include "cell_file.h"
#include "cell_output.h"
#include "dtedFunctions.h"
#include "dted_levels.h"
#include "file_access.h"
#include "level_conversion.h"
#include "messages.h"
#include "record_check.h"

namespace dted {

namespace {

ConvertOutcome failed(std::string message, std::string detail) {
    return {ConvertStatus::Failed, Result::failure(std::move(message), std::move(detail))};
}

ConvertOutcome failed(Result result) { return {ConvertStatus::Failed, std::move(result)}; }

// Only absence is "does not exist"; a path the system will not follow (no
// search permission, too long, a loop of links) is reported with its reason.
Result inputReachable(const std::string& path) {
    switch (pathKind(path)) {
        case PathKind::Other:
            return Result::success();
        case PathKind::Missing:
        case PathKind::Folder:
            return Result::failure(text::kInputMissing, path);
        case PathKind::Unreachable:
            break;
    }
    return Result::failure(text::kCouldNotOpen, lastFailure(path));
}

// A link pointing nowhere still holds the name: it is an output that exists.
bool outputExists(const std::string& path) { return nameTakenByNonFolder(path); }

int levelNumber(char level) { return level - '0'; }

// The records of the cell in the store that fail their check, when the
// level change can go ahead; the refusal otherwise.
struct DamageDecision {
    std::optional<ConvertOutcome> refusal;
    DamagedRecords damaged;
    int damagedCount = 0;
};

// Reads every record once, through the source's small buffer, before any
// is converted: a damaged cell is refused before its output exists.
DamageDecision decideOnDamage(const CellFile& input, const DamageQuestion& mayConvertDamaged) {
    RecordSource records(input, 1);
    DamageTally tally(input.lines());
    for (int d = 0; d < input.lines(); ++d) {
        const unsigned char* record = records.record(d);
        if (!record) return {failed(records.result()), {}, 0};
        tally.check(record, records.recordLength(), d);
    }
    DamageReport report = tally.report();
    if (report.sound()) return {std::nullopt, std::move(report.damaged), 0};
    Result damage = Result::failure(text::kDamaged, input.path() + ": " + report.describe());
    if (!mayConvertDamaged) return {failed(std::move(damage)), {}, 0};
    if (!mayConvertDamaged(damage)) return {ConvertOutcome{ConvertStatus::Declined, Result::success()}, {}, 0};
    return {std::nullopt, std::move(report.damaged), report.damagedRecords};
}

std::string writtenDetail(const std::string& outputPath, int damagedCount) {
    if (damagedCount == 0) return outputPath;
    return outputPath + " (" + std::to_string(damagedCount) +
           (damagedCount == 1 ? " damaged input record; the records made from it carry"
                              : " damaged input records; the records made from them carry") +
           " checksums that do not verify)";
}

}  // namespace

bool passesExtensionTest(const std::string& path) {
    const auto dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return extension.size() == 3 && extension[0] == 'D' && extension[1] == 'T';
}

char levelOf(const std::string& path) { return path.empty() ? '\0' : path.back(); }

ConvertOutcome runConvertCommand(const std::string& inputPath, const std::string& outputPath,
                                 const OverwriteQuestion& mayOverwrite, const DamageQuestion& mayConvertDamaged,
                                 RunOptions options) {
    if (!passesExtensionTest(inputPath)) return failed(text::kInputInvalid, inputPath);
    if (!passesExtensionTest(outputPath)) return failed(text::kOutputInvalid, outputPath);

    const char inputLevel = levelOf(inputPath);
    const char outputLevel = levelOf(outputPath);
    const bool sameLevel = inputLevel == outputLevel;
    const int from = levelNumber(inputLevel);
    const int to = levelNumber(outputLevel);
    if (!sameLevel && !(isKnownLevel(from) && isKnownLevel(to))) {
        return failed(text::levelPairRefused(inputLevel, outputLevel), inputPath + " -> " + outputPath);
    }

    if (Result reachable = inputReachable(inputPath); !reachable.ok) return failed(std::move(reachable));
    CellFile input;
    if (Result opened = input.open(inputPath); !opened.ok) return failed(std::move(opened));

    // A copy keeps the input's own checksums, so it hands on nothing as
    // sound that was not; only a conversion, which writes fresh ones, must
    // look at every record first.
    DamageDecision damage;
    if (!sameLevel) {
        if (Result fits = checkLevelChange(from, to, inputPath); !fits.ok) return failed(std::move(fits));
        damage = decideOnDamage(input, mayConvertDamaged);
        if (damage.refusal) return *damage.refusal;
    }

    // Without a Yes, an output that appears meanwhile is not replaced either.
    WriteOptions writeOptions{ReplacePolicy::KeepExisting, options.sync};
    if (outputExists(outputPath)) {
        if (!mayOverwrite(text::kOverwriteQuestion)) return {ConvertStatus::Declined, Result::success()};
        writeOptions.replace = ReplacePolicy::Replace;
    }

    CellOutput output(outputPath, writeOptions);
    if (Result opened = output.open(); !opened.ok) return failed(std::move(opened));
    // A thinning reads only the records it keeps; every record read again
    // must read as the check found it.
    const int stride = !sameLevel && to < from ? levelFactor(from, to) : 1;
    RecordSource records(input, stride, sameLevel ? nullptr : &damage.damaged);
    const int streamFrom = sameLevel ? 0 : from;
    const int streamTo = sameLevel ? 0 : to;
    const Result streamed =
        streamCell(streamFrom, streamTo, damage.damaged, records,
                   [&output](const unsigned char* bytes, std::size_t length) { return output.append(bytes, length); });
    if (!streamed.ok) return failed(streamed);
    if (Result published = output.publish(); !published.ok) return failed(std::move(published));
    return {ConvertStatus::Written, {true, text::kWritten, writtenDetail(outputPath, damage.damagedCount)}};
}

}  // namespace dted
