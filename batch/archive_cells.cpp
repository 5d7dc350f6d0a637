/*
 * Walks an archive once to list its cells, each with the index and header position by which
 * unpackCell later finds it again.
 */
#include "batch/archive_cells.h"

#include "batch/terminal_text.h"

namespace batch {

ArchiveListing listArchiveCells(const std::string& path) {
    ArchiveListing listing;
    cell_archive::ArchiveReader reader(path);
    for (int index = 0;; ++index) {
        std::string name;
        const auto next = reader.next(name);
        if (next == cell_archive::ArchiveReader::Next::End) break;
        if (next == cell_archive::ArchiveReader::Next::Failed) {
            // The cells listed before the failure stay in the listing, so a damaged archive can
            // give both cells and a failure.
            listing.failures.push_back({path, "Archive could not be read\n" + escapedForTerminal(reader.failure())});
            break;
        }
        // A refused entry uses up an index, as the unpacker counts it too: a cell, a refused name
        // and a cell are listed as 0 and 2.
        if (next == cell_archive::ArchiveReader::Next::Refused) {
            listing.failures.push_back(
                {path + "/" + name, "Archive entry refused\n" + escapedForTerminal(reader.failure())});
        } else {
            listing.cells.push_back({name, index, reader.headerAt()});
        }
    }
    return listing;
}

UnpackedCell unpackCell(cell_archive::EntryUnpacker& unpacker, const CellJob& cell) {
    const int fd = unpacker.unpack(cell.archive, cell.entry, cell.entryHeaderAt);
    if (fd >= 0) return {fd, ""};
    return {-1, unpacker.failure()};
}

}  // namespace batch
