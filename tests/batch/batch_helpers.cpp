/*
 * Runs the converter either as a program or in this process, and gathers output as maps from
 * relative path to bytes, so that a test can compare whole folders at once.
 */
#include "batch_helpers.h"

#include <filesystem>

#include "dted/convert_command.h"

namespace testing_support {

CommandResult runConverter(const std::string& arguments) {
    return runCommand(std::string(HARLUNE_CONVERT) + " " + arguments);
}

Bytes convertedAlone(const std::string& input, char level) {
    TempDir scratch;
    // The level reaches the conversion only through this name: '2' gives "alone.dt2".
    const std::string output = scratch / (std::string("alone.dt") + level);
    dted::runConvertCommand(input, output, [](const std::string&) { return true; });
    return readFile(output);
}

dted::SyntheticCell smallCell(int lat, char level, int points) {
    dted::SyntheticCell cell;
    cell.lonLines = 3;
    cell.latPoints = points;
    cell.level = level;
    cell.originLatDegrees = lat;
    return cell;
}

std::map<std::string, Bytes> filesUnder(const std::string& folder) {
    namespace fs = std::filesystem;
    // The map sorts by path, so the order in which the file system lists entries never shows in a
    // comparison or in namesOf.
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    }
    return files;
}

std::vector<std::string> namesOf(const std::map<std::string, Bytes>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    return names;
}

}  // namespace testing_support
