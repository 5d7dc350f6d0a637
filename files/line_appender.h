// Lines added to the end of a file that runs keep adding to (a journal of
// what they did). The file grows in place, unlike everything the safe
// writer writes: each line goes out in one write at the file's end
// (O_APPEND), so lines of processes appending at once never interleave and
// a run stopped between two writes leaves whole lines. A full disk can still
// cut the last line short, which a reader must expect.
#pragma once

#include <string>

#include "files/result.h"

namespace files {

class LineAppender {
public:
    LineAppender() = default;
    ~LineAppender();
    LineAppender(const LineAppender&) = delete;
    LineAppender& operator=(const LineAppender&) = delete;

    // Opens `path` for appending, creating it when missing (its folder must
    // exist). Refused, "File could not be opened" + path: reason, where a
    // symbolic link stands in its place (a journal is never written through
    // one: it would grow somewhere else) or anything but a regular file.
    Result open(const std::string& path);
    // `line` and a line end in one write. "File could not be written" +
    // path: reason, a write cut short included (what it wrote stays).
    Result append(const std::string& line);

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace files
