/*
 * Runs the Convert command on one fuzzer input and aborts through require when its status,
 * messages and files disagree. expectedRead works out from the bytes alone what the reader should
 * report, and headerFindings uses the offsets it returns to put the same header through the rule
 * checks. Neither depends on a run, so a fuzz target can hold their answers against what
 * runConvert returns. headerFindings needs an ExpectedRead without a failure.
 */
#include "checked_run.h"

#include <unistd.h>

#include <algorithm>

#include "dted/digit_field.h"
#include "dted/header_check.h"
#include "dted/header_store.h"
#include "dted/messages.h"

namespace fuzzing {

namespace {

// Put at the output path before each run; finding it there afterwards shows that the file was not
// replaced.
const Bytes kOlderOutput = {'o', 'l', 'd', 'e', 'r'};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool isValidCount(std::optional<int> count) { return count && *count >= 1 && *count <= dted::kMaxCount; }

}  // namespace

ExpectedRead expectedRead(const Bytes& input) {
    const auto tagAt = [&input](std::size_t offset, const char* tag) {
        return std::equal(tag, tag + 3, input.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    std::size_t labels = 0;
    // Steps over leading labels one at a time; the size is checked first so that tagAt stays
    // within the input.
    for (;; labels += dted::kTapeLabelLength) {
        if (input.size() < labels + dted::kTapeLabelLength) return {dted::text::kTooShort, 0, 0};
        if (!tagAt(labels, dted::kVolumeLabelTag) && !tagAt(labels, dted::kHeaderLabelTag)) break;
    }
    // Length comes before the tags, which keeps their reads in bounds and makes a cut-off header
    // too short rather than not a DTED cell.
    if (input.size() < labels + dted::kHeaderLength) return {dted::text::kTooShort, 0, 0};
    if (!tagAt(labels + dted::kUhlOffset, dted::kUhlTag) || !tagAt(labels + dted::kDsiOffset, dted::kDsiTag) ||
        !tagAt(labels + dted::kAccOffset, dted::kAccTag)) {
        return {dted::text::kNotDtedCell, 0, 0};
    }
    const char* header = reinterpret_cast<const char*>(input.data() + labels);
    const auto lines = dted::parseFourDigits(header + dted::field::cUHLLONCOUNT.offset);
    const auto points = dted::parseFourDigits(header + dted::field::cUHLLATCOUNT.offset);
    if (!isValidCount(lines) || !isValidCount(points)) return {dted::text::kNotDtedCell, 0, 0};
    const std::size_t length =
        dted::kHeaderLength + static_cast<std::size_t>(*lines) * dted::recordLength(static_cast<std::size_t>(*points));
    // Bytes past the data area are accepted and left out of the returned length.
    if (input.size() < labels + length) return {dted::text::kTooShort, 0, 0};
    return {nullptr, labels, length};
}

dted::Findings headerFindings(const Bytes& input, const ExpectedRead& read, const char* inputName) {
    // Counts what follows the header, trailing bytes included; the subtraction would wrap if the
    // input were shorter than labels and header.
    const std::uint64_t dataBytes = input.size() - read.labelLength - dted::kHeaderLength;
    return dted::checkHeader(input.data() + read.labelLength,
                             {scratch() / inputName, dataBytes, static_cast<int>(read.labelLength / dted::kTapeLabelLength)});
}

CheckedRun runConvert(const Bytes& input, const char* inputName, const char* outputName, bool acceptDamaged) {
    ScratchFolder& folder = scratch();
    const std::string inputPath = folder / inputName;
    const std::string outputPath = folder / outputName;
    writeBytes(inputPath, input);
    writeBytes(outputPath, kOlderOutput);
    // Taken once both files exist, so a leftover temporary file shows up as a difference.
    const auto before = folder.entries();

    bool asked = false;
    // Braced initializers are evaluated in order, so the output is read only after the command has
    // finished.
    CheckedRun run{dted::runConvertCommand(
                       inputPath, outputPath,
                       [&asked](const std::string&) {
                           asked = true;
                           return true;
                       },
                       [acceptDamaged](const files::Result&) { return acceptDamaged; }),
                   readBytes(outputPath)};

    require(readBytes(inputPath) == input, "the input file is never changed");
    require(folder.entries() == before, "no file is added or left behind");
    const files::Result& result = run.outcome.result;
    switch (run.outcome.status) {
        case dted::ConvertStatus::Written:
            require(asked, "an existing output is replaced only after asking");
            require(result.ok && startsWith(result.text(), std::string(dted::text::kWritten) + "\n" + outputPath),
                    "a success says so with the output path");
            break;
        case dted::ConvertStatus::Failed:
            require(!result.ok && !result.message.empty(), "a failure has a message");
            require(startsWith(result.detail, inputPath) || startsWith(result.detail, outputPath),
                    "a failure names the file it concerns");
            require(run.output == kOlderOutput, "a failure leaves an existing output as it was");
            break;
        case dted::ConvertStatus::Declined:
            // Replacing is always agreed to above, so only a refusal to convert damage may lead
            // here.
            require(!acceptDamaged && run.output == kOlderOutput,
                    "only a damaged input not to be converted is declined");
            break;
    }
    ::unlink(inputPath.c_str());
    ::unlink(outputPath.c_str());
    return run;
}

}  // namespace fuzzing
