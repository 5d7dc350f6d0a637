// Arbitrary bytes as a Level 1 cell converted to Level 2, damaged records
// accepted: the reader, the record check, the conversion and the writer. A
// converted cell is compared, byte for byte, with the plain model's.
#include <cstdint>
#include <optional>

#include "checked_run.h"
#include "dted/digit_field.h"
#include "dted/header_check.h"
#include "dted/header_store.h"
#include "dted/messages.h"
#include "level_model.h"

namespace {

using namespace fuzzing;
namespace field = dted::field;

constexpr std::size_t kIntervalOffsets[] = {field::cUHLLONINTERVAL.offset, field::cUHLLATINTERVAL.offset,
                                            field::cDSILATINTERVAL.offset, field::cDSILONINTERVAL.offset};

// A header field of a readable input, whose header follows its tape label.
std::optional<int> fourDigits(const Bytes& input, const ExpectedRead& read, std::size_t offset) {
    return dted::parseFourDigits(reinterpret_cast<const char*>(input.data()) + read.labelLength + offset);
}

// Whether a readable cell has the counts and intervals of Level 1.
bool isLevel1Cell(const Bytes& input, const ExpectedRead& read) {
    const auto lines = fourDigits(input, read, field::cUHLLONCOUNT.offset);
    const auto points = fourDigits(input, read, field::cUHLLATCOUNT.offset);
    if (*points != dted::kLevel1Points || *lines < 2 || *lines > dted::kLevel1MaxLines) return false;
    for (std::size_t offset : kIntervalOffsets) {
        const auto interval = fourDigits(input, read, offset);
        if (!interval || *interval % 3 != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    const CheckedRun run = runConvert(input, "in.dt1", "out.dt2", true);
    const files::Result& result = run.outcome.result;

    const ExpectedRead read = expectedRead(input);
    if (read.failure) {
        require(result.message == read.failure, "an unreadable cell gets the reader's message");
        return 0;
    }
    if (!isLevel1Cell(input, read)) {
        require(result.message == dted::text::notLevelCell(1), "a cell that is not Level 1 is refused as such");
        return 0;
    }
    if (!dted::convertibleOnTrust(headerFindings(input, read, "in.dt1"))) {
        require(result.message == dted::text::kHeaderUntrue, "a zero interval is never taken on trust");
        return 0;
    }
    require(run.outcome.status == dted::ConvertStatus::Written, "a Level 1 cell is converted");
    const Bytes cell(input.begin() + static_cast<std::ptrdiff_t>(read.labelLength),
                     input.begin() + static_cast<std::ptrdiff_t>(read.labelLength + read.cellLength));
    require(run.output == model::convertedCell(cell, 1, 2),
            "the Level 2 cell is the Level 1 cell interpolated, with its header patched, records renumbered and "
            "damaged records marked");
    return 0;
}
