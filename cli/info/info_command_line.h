// What harlune-info is asked to do, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "view/relief_picture.h"

namespace cli {

enum class InfoForm { Report, Help, Version };

struct InfoCommand {
    InfoForm form = InfoForm::Report;
    std::vector<std::string> inputs;  // cells and folders
    bool json = false;
    std::string png;                         // --png: the one cell's picture
    std::string pngDir;                      // --png-dir: every cell's picture below this folder
    int size = 0;                            // --size: the picture's longer side; 0 is one pixel per post
    bool force = false;                      // --force: replace pictures that exist
    std::optional<view::HeightRange> range;  // --range MIN MAX: the heights the colour ramp spans
    bool sharedRange = false;                // --range shared: the lowest and highest of all the cells
    bool worldFile = false;                  // --world-file: .pgw and .aux.xml beside each picture
    std::string usageError;                  // why the arguments make no sense; empty when they do
};

InfoCommand parseInfoCommandLine(int argc, const char* const* argv);

const char* infoUsageText();

}  // namespace cli
