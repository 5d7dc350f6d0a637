// Pictures as PNG files, encoded by libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/result.h"
#include "files/safe_writer.h"
#include "view/image.h"
#include "view/relief_picture.h"

namespace view {

// Row `y` of a picture, three bytes a pixel; rows are asked for top to bottom.
using RowSource = std::function<void(int y, std::uint8_t* rgb)>;
// The file's bytes as they are encoded; false stops the encoding.
using PngSink = std::function<bool(const unsigned char* bytes, std::size_t length)>;

// Encodes the picture a row at a time; false when libpng refuses it or the
// sink says stop.
bool encodePng(int width, int height, const RowSource& rows, const PngSink& sink);

// The PNG file's bytes; empty when libpng refuses the image.
std::vector<unsigned char> encodePng(const Image& image);

// Writes the picture to `path` as cells are written (SafeWriter, with its
// rules and `options`): a failure leaves any earlier file as it was. The
// cell's picture is drawn as it is encoded, so it never stands whole in
// memory.
files::Result writePng(const std::string& path, const Image& image, const files::WriteOptions& options);
files::Result writePng(const std::string& path, CellPicture& picture, const files::WriteOptions& options);

}  // namespace view
