// Arbitrary bytes as a cell of each level, copied to a cell of the same
// level: the reader, the store and the writer.
#include <cstdint>

#include "checked_run.h"
#include "dted/header_check.h"

namespace {

struct NamePair {
    const char* input;
    const char* output;
};

// The level is the last character of each name, in either case of DT.
constexpr NamePair kCopies[] = {{"in.dt0", "out.DT0"}, {"in.DT1", "out.dt1"}, {"in.dt2", "out.Dt2"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzzing;
    const Bytes input(data, data + size);
    const ExpectedRead expected = expectedRead(input);
    for (const NamePair& names : kCopies) {
        const CheckedRun run = runConvert(input, names.input, names.output, false);
        if (expected.failure) {
            require(run.outcome.result.message == expected.failure, "an unreadable cell gets the reader's message");
        } else if (!dted::refusalText(headerFindings(input, expected, names.input)).empty()) {
            require(run.outcome.status != dted::ConvertStatus::Written, "a header that lies is not copied without leave");
        } else {
            require(run.outcome.status == dted::ConvertStatus::Written, "a readable cell is copied");
            require(run.output ==
                        Bytes(input.begin() + static_cast<std::ptrdiff_t>(expected.labelLength),
                              input.begin() + static_cast<std::ptrdiff_t>(expected.labelLength + expected.cellLength)),
                    "a copy holds the header and data area byte for byte and nothing after them");
        }
    }
    return 0;
}
