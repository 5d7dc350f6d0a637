// A tiny built-in 5x7 font for the picture's legend: digits, a few signs
// and the lower-case letters its words need. Other characters draw blank.
#pragma once

#include <string>

#include "image.h"

namespace view {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;

inline int textWidth(const std::string& text) { return static_cast<int>(text.size()) * kGlyphAdvance; }

// Draws `text` with its top-left corner at (x, y), clipped to the image.
void drawText(Image& image, int x, int y, const std::string& text, Rgb colour);

}  // namespace view
