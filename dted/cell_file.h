// An input cell opened for reading: past any tape labels, its header in the
// store, the descriptor at the start of its data area, which the reader
// takes whole and a conversion a piece at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/result.h"

namespace dted {

class CellFile {
public:
    CellFile() = default;
    ~CellFile();
    CellFile(const CellFile&) = delete;
    CellFile& operator=(const CellFile&) = delete;

    // Opens `path`, reads past tape labels and reads the header into the
    // store, checking its record tags and its counts. Given `opened`, the
    // descriptor of a cell already open (one unpacked from an archive),
    // reads that from its start instead, the caller keeping its own
    // descriptor; `path` only names it.
    files::Result open(const std::string& path, int opened = -1);

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    off_t dataOffset() const { return dataOffset_; }
    int lines() const { return lines_; }
    int points() const { return points_; }
    int tapeLabels() const { return labels_; }
    std::size_t dataLength() const;
    // What the file holds after its header, when it is a regular file.
    std::optional<std::uint64_t> dataBytesInFile() const { return dataBytesInFile_; }

private:
    int fd_ = -1;
    std::string path_;
    off_t dataOffset_ = 0;
    int lines_ = 0;
    int points_ = 0;
    int labels_ = 0;
    std::optional<std::uint64_t> dataBytesInFile_;
};

}  // namespace dted
