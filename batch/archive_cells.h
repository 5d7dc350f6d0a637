// The cells inside archives for the batch and harlune-info: listed for the
// search, then unpacked one at a time, in the archive's order, as each is
// taken up.
#pragma once

#include <string>

#include "archive/cell_archive.h"
#include "batch/cell_search.h"

namespace batch {

// Lists the archive's cells, each refused name and an archive that cannot be
// read to its end as a failure.
ArchiveListing listArchiveCells(const std::string& path);

inline const char* const kEntryUnreadable = "Archive entry could not be read";

// The cell of an archive unpacked, or why it could not be.
struct UnpackedCell {
    int fd = -1;          // the unpacker's, until the next cell is asked for
    std::string failure;  // the reason, as the archive states it
};

UnpackedCell unpackCell(cell_archive::EntryUnpacker& unpacker, const CellJob& cell);

}  // namespace batch
