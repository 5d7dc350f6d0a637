// A text file read line by line through a buffer of fixed size, so that
// memory stays bounded however long the file: the plans and journals
// harlune-make reads back, which may be large, damaged or not text at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/result.h"

namespace files {

class LineReader {
public:
    // Lines longer than `longestLine` bytes are refused.
    explicit LineReader(std::size_t longestLine) : longest_(longestLine) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // "File could not be opened" + path: reason.
    Result open(const std::string& path);
    // The next line, without its line end, in `line`; false at the end of the
    // file or on a failure, which `failure` then holds ("File could not be
    // read" + path: reason, a line longer than the limit included). A last
    // line without a line end is given with `whole` false: a write cut short.
    bool next(std::string& line, bool& whole, Result& failure);

private:
    bool fill(Result& failure);

    std::size_t longest_;
    std::string path_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace files
