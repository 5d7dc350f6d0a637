// The cells inside an archive, read in place one entry at a time through a
// small buffer, whatever the archive's size: .zip, .tar, .tar.gz (.tgz), and
// a single gzipped cell (n45.dt1.gz). An entry's name is as untrusted as any
// file name: one that is absolute or climbs out with ".." is refused.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive_names.h"

struct archive;

namespace cell_archive {

// How far an archive is read before it is taken for a trap (a decompression
// bomb, or a listing no delivery has) and refused as a whole. The whole globe
// is 64,800 one-degree cells; a delivery of every one with a few side files
// each stays below the entries. Every land cell of the globe at Level 2, some
// 26,000 of at most 26 MB each, stays below the bytes, with room to spare for
// side files; a bomb stops there instead of inflating without end.
struct ArchiveLimits {
    std::size_t entries = 100000;
    std::uint64_t inflatedBytes = std::uint64_t{1} << 40;
};

class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path, ArchiveLimits limits = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    enum class Next { Cell, Refused, End, Failed };

    // Moves to the next entry whose name is a cell's (DT0, DT1 or DT2 in any
    // case; the one file of a gzipped cell). Cell: `name` is its safe path
    // inside the archive. Refused: `name` is the entry's name as stored, and
    // failure() why. Failed: the archive cannot be read further (failure()),
    // also once it goes past its limits.
    Next next(std::string& name);

    // The entry's next bytes: how many, 0 at its end, -1 when it is damaged
    // or longer than any cell file (failure() says how).
    ssize_t read(unsigned char* buffer, std::size_t length);

    // The entry's bytes in a file in memory, at its start, to be read as a
    // cell file is (a cell is at most some 26 MB); -1 when the entry is
    // damaged, or longer than any cell file, which no cell can be made of
    // (failure() says why). The caller closes it.
    int unpack();

    const std::string& failure() const { return failure_; }

    // Where the header of the entry next() stopped at lies in the archive's
    // (inflated) stream: with the entry's place among the entries, what
    // tells it apart from another entry of the same name.
    std::int64_t headerAt() const { return headerAt_; }

private:
    bool pastLimits(std::uint64_t ahead);

    std::string path_;
    ArchiveLimits limits_;
    archive* archive_ = nullptr;
    int fd_ = -1;
    std::size_t entries_ = 0;     // entries met so far, cells or not
    std::uint64_t inflated_ = 0;  // bytes of entries read so far
    std::size_t entryRead_ = 0;   // bytes of the current entry read so far
    std::int64_t headerAt_ = -1;
    bool raw_ = false;  // a single gzipped file, no archive format around it
    bool opened_ = false;
    std::string failure_;
};

// The cell entries of archives, unpacked in the order the batch asks for
// them: reading goes forward through each archive once, so a compressed
// archive is not decompressed again for every cell.
class EntryUnpacker {
public:
    EntryUnpacker() = default;
    ~EntryUnpacker();
    EntryUnpacker(const EntryUnpacker&) = delete;
    EntryUnpacker& operator=(const EntryUnpacker&) = delete;

    // Unpacks the entry at `index` (counted as next() stops, refused names
    // included) of the archive at `path`, whose header the lister found at
    // `headerAt` (ArchiveReader::headerAt); -1 with failure() when it cannot
    // be. The descriptor stays this object's until the next entry is asked
    // for; the same entry asked for again gives it again.
    //
    // A zip's entries are passed over by their stated sizes but read to the
    // end of their data: in a damaged zip whose sizes lie, reading on from
    // an entry read can meet other entries than passing over it did. Where
    // the entry at `index` is not the one listed, the archive is read afresh
    // passing over every entry before it, as the lister did: an entry gives
    // the same bytes whichever entries were unpacked before it (whichever
    // worker takes it), or fails alike.
    int unpack(const std::string& path, int index, std::int64_t headerAt);

    const std::string& failure() const { return failure_; }

private:
    void drop();
    // Moves the reader to the entry at `index`, from a new one where it
    // stands past it; false with failure_ where it ends or fails first.
    bool reach(const std::string& path, int index);

    std::unique_ptr<ArchiveReader> reader_;
    std::string path_;
    int position_ = -1;  // the entry the reader stands at
    bool readFrom_ = false;  // whether an entry's data was read by the reader
    int unpacked_ = -1;  // the descriptor of that entry, or -1
    std::string failure_;
};

}  // namespace cell_archive
