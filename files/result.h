// What a file operation or a whole Convert run tells its caller.
#pragma once

#include <string>

namespace files {

struct Result {
    bool ok = true;
    std::string message;  // the system's own words, one line
    std::string detail;   // the path concerned, with the system's reason where there is one

    static Result success() { return {}; }
    static Result failure(std::string message, std::string detail) {
        return {false, std::move(message), std::move(detail)};
    }
    // The message, then the detail on a second line.
    std::string text() const { return detail.empty() ? message : message + "\n" + detail; }
};

// A failure of the operating system on `path`: "path: reason".
std::string systemReason(const std::string& path, int error);

}  // namespace files
