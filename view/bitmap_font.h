// The picture's legend font, built in so that a picture is the same on every
// machine and harlune-info needs no font files: the printable ASCII glyphs
// of the X11 "misc-fixed" 6x13 font (public domain), a 13-pixel font with
// descenders, drawn at a whole-number scale. Other characters draw blank.
#pragma once

#include <string>

#include "view/image.h"

namespace view {

constexpr int kGlyphWidth = 6;    // the advance too: the font is fixed-width
constexpr int kGlyphHeight = 13;  // descenders included
constexpr int kGlyphAscent = 11;  // baseline to the top of the cell

inline int textWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * kGlyphWidth * scale; }

// Draws `text` with its top-left corner at (x, y), each font pixel a
// `scale` × `scale` square, clipped to the image.
void drawText(Image& image, int x, int y, const std::string& text, Rgb colour, int scale);

}  // namespace view
