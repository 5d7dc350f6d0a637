// The parts of a cell output that are the same on every system; the files
// beside it (POSIX, Windows) create, publish and clean up.
#include <cerrno>

#include "files/safe_writer.h"
#include "dted/messages.h"
#include "files/full_io.h"

namespace dted {

CellOutput::CellOutput(std::string target, WriteOptions options) : target_(std::move(target)), options_(options) {}

Result CellOutput::append(const unsigned char* bytes, std::size_t n) {
    if (fd_ < 0) return Result::failure(text::kCouldNotWrite, systemReason(target_, EBADF));
    return writeFully(fd_, bytes, n) ? Result::success() : writeFailure();
}

Result CellOutput::takeTargetName() { return replaced_ ? replaceSeenFile() : takeFreeName(); }

Result CellOutput::writeFailure() const { return Result::failure(text::kCouldNotWrite, systemReason(target_, errno)); }

}  // namespace dted
