// Pictures as PNG files, encoded by libpng.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "result.h"

namespace view {

// The PNG file's bytes; empty when libpng refuses the image.
std::vector<unsigned char> encodePng(const Image& image);

// Writes the picture to `path` the way cells are written, replacing what is
// there only once the whole file is written: a failure leaves any earlier
// file as it was.
dted::Result writePng(const std::string& path, const Image& image);

}  // namespace view
