// Archives where Debian's libarchive is not at hand (the Windows build): an
// archive is named as such and refused with the reason, so a batch goes on
// with its other cells rather than taking the archive for a damaged cell.
#include "archive/cell_archive.h"

namespace cell_archive {

namespace {

const char* const kNotRead = "archives are read by the Linux build only; unpack it first";

}  // namespace

ArchiveReader::ArchiveReader(const std::string& path, ArchiveLimits limits)
    : path_(path), limits_(limits), failure_(kNotRead) {}

ArchiveReader::~ArchiveReader() = default;

ArchiveReader::Next ArchiveReader::next(std::string&) { return Next::Failed; }

ssize_t ArchiveReader::read(unsigned char*, std::size_t) { return -1; }

int ArchiveReader::unpack() { return -1; }

EntryUnpacker::~EntryUnpacker() = default;

int EntryUnpacker::unpack(const std::string&, int) {
    failure_ = kNotRead;
    return -1;
}

void EntryUnpacker::drop() {}

}  // namespace cell_archive
