#include "dted/convert_command.h"

#include <new>
#include <optional>

#include "dted/cell_file.h"
#include "dted/dted_levels.h"
#include "dted/header_check.h"
#include "dted/header_store.h"
#include "dted/level_conversion.h"
#include "dted/messages.h"
#include "dted/record_check.h"
#include "dted/record_source.h"
#include "files/file_access.h"
#include "files/messages.h"
#include "files/safe_writer.h"

namespace dted {

namespace {

ConvertOutcome failed(std::string message, std::string detail) {
    return {ConvertStatus::Failed, files::Result::failure(std::move(message), std::move(detail))};
}

ConvertOutcome failed(files::Result result) { return {ConvertStatus::Failed, std::move(result)}; }

// Only absence is "does not exist"; a path the system will not follow (no
// search permission, too long, a loop of links) is reported with its reason.
files::Result inputReachable(const std::string& path) {
    switch (files::pathKind(path)) {
        case files::PathKind::Other:
            return files::Result::success();
        case files::PathKind::Missing:
        case files::PathKind::Folder:
            return files::Result::failure(text::kInputMissing, path);
        case files::PathKind::Unreachable:
            break;
    }
    return files::Result::failure(files::text::kCouldNotOpen, files::lastFailure(path));
}

int levelNumber(char level) { return level - '0'; }

// The records of the cell in the store that fail their check, when the
// level change can go ahead; the refusal otherwise.
struct DamageDecision {
    std::optional<ConvertOutcome> refusal;
    DamagedRecords damaged;
};

// Reads every record through `records` before any is converted: a damaged
// cell is refused before its output exists.
DamageDecision decideOnDamage(const CellFile& input, RecordSource& records, const DamageQuestion& mayConvertDamaged) {
    DamageTally tally(input.lines());
    for (int d = 0; d < input.lines(); ++d) {
        const unsigned char* record = records.record(d);
        if (!record) return {failed(records.result()), {}};
        tally.check(record, records.recordLength(), d);
    }
    DamageReport report = tally.report();
    if (report.sound()) return {std::nullopt, std::move(report.damaged)};
    files::Result damage = files::Result::failure(text::kDamaged, input.path() + ": " + report.describe());
    if (!mayConvertDamaged) return {failed(std::move(damage)), {}};
    if (!mayConvertDamaged(damage)) return {ConvertOutcome{ConvertStatus::Declined, files::Result::success()}, {}};
    return {std::nullopt, std::move(report.damaged)};
}

// The damaged input records that some output record is made from: a
// thinning never reads those between the posts it keeps.
int damagedRecordsUsed(const DamagedRecords& damaged, int stride) {
    int used = 0;
    for (std::size_t d = 0; d < damaged.size(); d += static_cast<std::size_t>(stride)) used += damaged[d];
    return used;
}

// The header's untrue fields refuse the run, unless the user takes them on
// trust where a cell can still be made of them; then the names of the rules
// taken on trust.
struct HeaderDecision {
    std::optional<ConvertOutcome> refusal;
    std::string trusted;
};

HeaderDecision decideOnHeader(const CellFile& input, const DamageQuestion& mayConvertDamaged) {
    const Findings findings = checkStoreHeader({input.path(), input.dataBytesInFile(), input.tapeLabels()});
    const std::string untrue = refusalText(findings);
    if (untrue.empty()) return {};
    files::Result refusal = files::Result::failure(text::kHeaderUntrue, input.path() + ": " + untrue);
    if (!mayConvertDamaged || !convertibleOnTrust(findings)) return {failed(std::move(refusal)), ""};
    if (!mayConvertDamaged(refusal)) return {ConvertOutcome{ConvertStatus::Declined, files::Result::success()}, ""};
    std::string trusted;
    for (const auto& finding : findings) {
        if (finding.what().refuses) trusted += (trusted.empty() ? "" : ", ") + std::string(finding.what().name);
    }
    return {std::nullopt, trusted};
}

std::string writtenDetail(const std::string& outputPath, int damagedCount, const std::string& trusted) {
    std::string notes;
    if (damagedCount > 0) {
        notes = text::damageCarried(damagedCount);
    }
    if (!trusted.empty()) notes += (notes.empty() ? "" : "; ") + std::string("header taken on trust: ") + trusted;
    return notes.empty() ? outputPath : outputPath + " (" + notes + ")";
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

namespace {

ConvertOutcome convert(const std::string& inputPath, const std::string& outputPath,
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

    CellFile input;
    if (options.input < 0) {
        if (files::Result reachable = inputReachable(inputPath); !reachable.ok) return failed(std::move(reachable));
    }
    if (files::Result opened = input.open(inputPath, options.input); !opened.ok) return failed(std::move(opened));

    DamageDecision damage;
    if (!sameLevel) {
        if (files::Result fits = checkLevelChange(from, to, inputPath); !fits.ok) return failed(std::move(fits));
    }
    // A header whose counts lie would cut even a copy short, so every run
    // asks it first.
    const HeaderDecision header = decideOnHeader(input, mayConvertDamaged);
    if (header.refusal) return *header.refusal;
    // A copy keeps the input's own checksums, so it hands on nothing as
    // sound that was not; only a conversion, which writes fresh ones, must
    // look at every record first.
    std::optional<RecordSource> checked;
    if (!sameLevel) {
        damage = decideOnDamage(input, checked.emplace(input, 1), mayConvertDamaged);
        if (damage.refusal) return *damage.refusal;
    }

    // A link pointing nowhere still holds the name: it is an output that
    // exists. The Yes covers the file seen here; without one, an output that
    // appears meanwhile is not replaced either. The input itself may be
    // rewritten: it is read through a descriptor opened before, and the
    // copy holds what it held.
    files::OutputLook look = files::lookAtOutput(outputPath);
    if (!look.refusal.ok) return failed(std::move(look.refusal));
    files::WriteOptions writeOptions{files::ReplacePolicy::KeepExisting, options.sync, look.existing};
    if (look.existing) {
        if (!mayOverwrite(text::kOverwriteQuestion)) return {ConvertStatus::Declined, files::Result::success()};
        writeOptions.replace = files::ReplacePolicy::Replace;
    }

    files::SafeWriter output(outputPath, writeOptions);
    if (files::Result opened = output.open(); !opened.ok) return failed(std::move(opened));
    // A data area the check read whole is converted as it read it, the
    // very bytes it passed. A larger one is read again, a thinning reading
    // only the records it keeps, and every record must read as the check
    // found it.
    const int stride = !sameLevel && to < from ? levelFactor(from, to) : 1;
    std::optional<RecordSource> again;
    RecordSource& records = checked && checked->holdsWholeArea()
                                ? *checked
                                : again.emplace(input, stride, sameLevel ? nullptr : &damage.damaged);
    const int streamFrom = sameLevel ? 0 : from;
    const int streamTo = sameLevel ? 0 : to;
    output.reserve(streamedLength(streamFrom, streamTo, records.lines(), records.recordLength()));
    const files::Result streamed =
        streamCell(streamFrom, streamTo, damage.damaged, records,
                   [&output](const unsigned char* bytes, std::size_t length) { return output.append(bytes, length); });
    if (!streamed.ok) return failed(streamed);
    if (files::Result published = output.publish(); !published.ok) return failed(std::move(published));
    const int damagedUsed = damagedRecordsUsed(damage.damaged, stride);
    return {ConvertStatus::Written,
            {true, text::kWritten, writtenDetail(outputPath, damagedUsed, header.trusted)},
            damagedUsed,
            header.trusted};
}

}  // namespace

// Memory runs out as a failure of this cell like any other; the output
// being written is removed on the way out.
ConvertOutcome runConvertCommand(const std::string& inputPath, const std::string& outputPath,
                                 const OverwriteQuestion& mayOverwrite, const DamageQuestion& mayConvertDamaged,
                                 RunOptions options) {
    try {
        return convert(inputPath, outputPath, mayOverwrite, mayConvertDamaged, options);
    } catch (const std::bad_alloc&) {
        return failed(text::kOutOfMemory, inputPath);
    }
}

}  // namespace dted
