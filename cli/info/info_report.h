// How harlune-info tells what it found: aligned text for people, one JSON
// object a line for scripts. The README lists the JSON keys.
#pragma once

#include <string>

#include "dted/cell_summary.h"
#include "files/result.h"

struct InfoReport {
    std::string path;
    dted::Result read;  // why the cell could not be read, when it could not
    dted::CellSummary summary;
    std::string picture;         // the picture's path, when one was asked for
    dted::Result pictureResult;  // why it could not be written, when it could not
};

// The text of a cell that could be read; failures go to the error stream.
std::string textReport(const InfoReport& report);
// A failure for the error stream: the message, then the path and reason.
std::string failureText(const dted::Result& failure);
std::string jsonReport(const InfoReport& report);

// `text` as a JSON string, quotes included; each byte that is not part of
// valid UTF-8 becomes U+FFFD, the replacement character.
std::string jsonString(const std::string& text);
