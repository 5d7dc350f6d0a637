#include "batch_helpers.h"

#include "convert_command.h"

namespace testing_support {

CommandResult runConverter(const std::string& arguments) {
    return runCommand(std::string(HARLUNE_CONVERT) + " " + arguments);
}

Bytes convertedAlone(const std::string& input) {
    TempDir scratch;
    dted::runConvertCommand(input, scratch / "alone.dt2", [](const std::string&) { return true; });
    return readFile(scratch / "alone.dt2");
}

}  // namespace testing_support
