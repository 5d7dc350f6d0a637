// The parts of the safe writer that are the same on every system; the files
// beside it (POSIX, Windows) create, publish and clean up.
#include "files/safe_writer.h"

#include <cerrno>

#include "files/full_io.h"
#include "files/messages.h"

namespace files {

SafeWriter::SafeWriter(std::string target, WriteOptions options) : target_(std::move(target)), options_(options) {}

Result SafeWriter::append(const unsigned char* bytes, std::size_t n) {
    if (fd_ < 0) return Result::failure(text::kCouldNotWrite, systemReason(target_, EBADF));
    return writeFully(fd_, bytes, n) ? Result::success() : writeFailure();
}

Result SafeWriter::takeTargetName() { return replaced_ ? replaceSeenFile() : takeFreeName(); }

Result SafeWriter::writeFailure() const { return Result::failure(text::kCouldNotWrite, systemReason(target_, errno)); }

}  // namespace files
