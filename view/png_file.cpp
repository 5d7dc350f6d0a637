#include "png_file.h"

#include <png.h>

#include "cell_output.h"
#include "messages.h"

namespace view {

namespace {

constexpr int kCompressionLevel = 1;

}  // namespace

std::vector<unsigned char> encodePng(const Image& image) {
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Shaded relief compresses little better at higher levels, and one fixed
    // filter spares trying all five on every row: a Level 2 picture in a
    // fraction of the default's time. zlib's own strategy at level 1 beats
    // run-length coding on both counts for smooth terrain (half the time,
    // under half the bytes) and on time for rough.
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, &image.rgb[static_cast<std::size_t>(y) * image.width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

dted::Result writePng(const std::string& path, const Image& image) {
    const std::vector<unsigned char> bytes = encodePng(image);
    if (bytes.empty()) {
        return dted::Result::failure(dted::text::kCouldNotWrite, path + ": the picture could not be encoded");
    }
    dted::CellOutput output(path, {dted::ReplacePolicy::Replace, false});
    dted::Result result = output.open();
    if (result.ok) result = output.append(bytes.data(), bytes.size());
    if (result.ok) result = output.publish();
    return result;
}

}  // namespace view
