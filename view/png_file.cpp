#include "view/png_file.h"

#include <png.h>

#include <algorithm>

#include "dted/messages.h"
#include "files/messages.h"

namespace view {

namespace {

constexpr int kCompressionLevel = 1;
// Bytes handed to the sink at once: libpng writes each chunk in three small
// pieces, one system call apiece were they passed on as they come.
constexpr std::size_t kSinkBlock = std::size_t{256} << 10;

struct EncodedBytes {
    const PngSink* sink;
    std::vector<unsigned char> block;
    bool stopped = false;

    bool pass() {
        if (!block.empty() && !(*sink)(block.data(), block.size())) stopped = true;
        block.clear();
        return !stopped;
    }
};

void take(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<EncodedBytes*>(png_get_io_ptr(png));
    out->block.insert(out->block.end(), data, data + length);
    if (out->block.size() >= kSinkBlock && !out->pass()) png_error(png, "the file could not be written");
}

RowSource rowsOf(const Image& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    return [&image, rowBytes](int y, std::uint8_t* rgb) {
        std::copy_n(&image.rgb[static_cast<std::size_t>(y) * rowBytes], rowBytes, rgb);
    };
}

files::Result writeRows(const std::string& path, int width, int height, const RowSource& rows,
                        const files::WriteOptions& options) {
    files::SafeWriter output(path, options);
    if (files::Result opened = output.open(); !opened.ok) return opened;
    files::Result written = files::Result::success();
    const bool encoded = encodePng(width, height, rows, [&](const unsigned char* bytes, std::size_t length) {
        written = output.append(bytes, length);
        return written.ok;
    });
    if (!written.ok) return written;
    if (!encoded)
        return files::Result::failure(files::text::kCouldNotWrite, path + ": the picture could not be encoded");
    return output.publish();
}

}  // namespace

bool encodePng(int width, int height, const RowSource& rows, const PngSink& sink) {
    EncodedBytes out{&sink, {}};
    out.block.reserve(kSinkBlock);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, take, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Shaded relief compresses little better at higher levels, and one fixed
    // filter spares trying all five on every row: a Level 2 picture in a
    // fraction of the default's time. zlib's own strategy at level 1 beats
    // run-length coding on both counts for smooth terrain (half the time,
    // under half the bytes) and on time for rough.
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        rows(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.pass();
}

std::vector<unsigned char> encodePng(const Image& image) {
    std::vector<unsigned char> bytes;
    const bool encoded =
        encodePng(image.width, image.height, rowsOf(image), [&bytes](const unsigned char* data, std::size_t length) {
            bytes.insert(bytes.end(), data, data + length);
            return true;
        });
    return encoded ? bytes : std::vector<unsigned char>{};
}

files::Result writePng(const std::string& path, const Image& image, const files::WriteOptions& options) {
    return writeRows(path, image.width, image.height, rowsOf(image), options);
}

files::Result writePng(const std::string& path, CellPicture& picture, const files::WriteOptions& options) {
    return writeRows(
        path, picture.width(), picture.height(), [&picture](int y, std::uint8_t* rgb) { picture.drawRow(y, rgb); },
        options);
}

}  // namespace view
