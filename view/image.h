// An RGB picture in memory, as the PNG writer and the window take it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/bulk_memory.h"

namespace view {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t, files::BulkAllocator<std::uint8_t>>
        rgb;  // row after row from the top, three bytes a pixel

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &rgb[offset(x, y)];
        return {p[0], p[1], p[2]};
    }
    void put(int x, int y, Rgb c) { set(offset(x, y), c); }
    void fill(int x, int y, int w, int h, Rgb c) {
        for (int row = std::max(y, 0); row < y + h && row < height; ++row) {
            for (int col = std::max(x, 0); col < x + w && col < width; ++col) put(col, row, c);
        }
    }

private:
    std::size_t offset(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 3; }
    void set(std::size_t i, Rgb c) {
        rgb[i] = c.r;
        rgb[i + 1] = c.g;
        rgb[i + 2] = c.b;
    }
};

}  // namespace view
