/*
 * Decodes the store's data area into one flat array of posts, sized by the UHL counts.
 */
#include "dted/elevation_grid.h"

#include "dted/byte_order.h"
#include "dted/digit_field.h"
#include "dted/header_store.h"
#include "dted/wide_codec.h"

namespace dted {

ElevationGrid gridFromStore() {
    ElevationGrid grid;
    // A count that is not four digits becomes 0, which leaves the posts empty.
    grid.lines = parseFourDigits(cUHLLONCOUNT).value_or(0);
    grid.points = parseFourDigits(cUHLLATCOUNT).value_or(0);
    grid.posts.resize(static_cast<std::size_t>(grid.lines) * grid.points);
    const std::size_t length = recordLength(grid.points);
    short* out = grid.posts.data();
    for (int line = 0; line < grid.lines; ++line) {
        decodeElevationsWide(cDATASET + line * length + kElevationOffset, grid.points, out);
        out += grid.points;
    }
    return grid;
}

}  // namespace dted
