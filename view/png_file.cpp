#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dtedFunctions.h"
#include "messages.h"
#include "posix_io.h"

namespace view {

namespace {

// The picture's file comes into being under a temporary name beside the
// target and takes the target's name only when complete.
dted::Result writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::string temporary = dted::temporaryFilePrefix(path) + "XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return dted::Result::failure(dted::text::kCouldNotOpen, dted::systemReason(path, errno));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = dted::writeFully(fd, bytes.data(), bytes.size()) && ::fchmod(fd, 0666 & ~mask) == 0;
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return dted::Result::success();
    const int error = errno;
    ::unlink(temporary.c_str());
    return dted::Result::failure(dted::text::kCouldNotWrite, dted::systemReason(path, error));
}

}  // namespace

std::vector<unsigned char> encodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // Relief pictures compress poorly at any level; speed matters more.
    png.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr)) return {};
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

dted::Result writePng(const std::string& path, const Image& image) {
    const std::vector<unsigned char> bytes = encodePng(image);
    if (bytes.empty())
        return dted::Result::failure(dted::text::kCouldNotWrite, path + ": the picture could not be encoded");
    return writeWholeFile(path, bytes);
}

}  // namespace view
