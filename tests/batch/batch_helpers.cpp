#include "batch_helpers.h"

#include "convert_command.h"

namespace testing_support {

CommandResult runConverter(const std::string& arguments) {
    return runCommand(std::string(HARLUNE_CONVERT) + " " + arguments);
}

Bytes convertedAlone(const std::string& input, char level) {
    TempDir scratch;
    const std::string output = scratch / (std::string("alone.dt") + level);
    dted::runConvertCommand(input, output, [](const std::string&) { return true; });
    return readFile(output);
}

}  // namespace testing_support
