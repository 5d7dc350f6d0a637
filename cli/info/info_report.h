// How harlune-info tells what it found: aligned text for people, one JSON
// object a line for scripts. The README lists the JSON keys.
#pragma once

#include <string>

#include "dted/cell_summary.h"
#include "files/result.h"

namespace cli {

struct InfoReport {
    std::string path;
    files::Result read;  // why the cell could not be read, when it could not
    dted::CellSummary summary;
    std::string picture;          // the picture's path, when one was asked for
    files::Result pictureResult;  // why it could not be written, when it could not
};

// The text of a cell that could be read; failures go to the error stream.
std::string textReport(const InfoReport& report);
// A failure for the error stream: the message, then the path and reason.
std::string failureText(const files::Result& failure);
std::string jsonReport(const InfoReport& report);

}  // namespace cli
