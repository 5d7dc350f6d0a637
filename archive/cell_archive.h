// The cells inside an archive, read in place one entry at a time through a
// small buffer, whatever the archive's size: .zip, .tar, .tar.gz (.tgz), and
// a single gzipped cell (n45.dt1.gz). An entry's name is as untrusted as any
// file name: one that is absolute or climbs out with ".." is refused.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

struct archive;

namespace cell_archive {

// Whether the name is one of an archive the programs read into.
bool isArchive(const std::string& path);

// A single gzipped file rather than an archive of several.
bool isGzippedFile(const std::string& path);

// The archive's name without its archive extension, the folder its cells are
// taken to be in: "tiles.zip" -> "tiles", "n45.dt1.gz" -> "n45.dt1".
std::string folderName(const std::string& path);

class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    enum class Next { Cell, Refused, End, Failed };

    // Moves to the next entry whose name is a cell's (DT0, DT1 or DT2 in any
    // case; the one file of a gzipped cell). Cell: `name` is its safe path
    // inside the archive. Refused: `name` is the entry's name as stored, and
    // failure() why. Failed: the archive cannot be read further (failure()).
    Next next(std::string& name);

    // The entry's next bytes: how many, 0 at its end, -1 when it is damaged
    // (failure() says how).
    ssize_t read(unsigned char* buffer, std::size_t length);

    const std::string& failure() const { return failure_; }

private:
    std::string path_;
    archive* archive_ = nullptr;
    bool raw_ = false;  // a single gzipped file, no archive format around it
    bool opened_ = false;
    std::string failure_;
};

}  // namespace cell_archive
