// Whether a cell's three header records tell the truth: each field in its
// format, the UHL and the DSI agreeing, counts and intervals fitting the
// level and the zone, the file as long as the counts say, its name naming
// its origin. Works on the header's bytes alone, so every program (and
// every thread of one) can ask.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dted/cell_rules.h"
#include "dted/header_store.h"

namespace dted {

struct HeaderContext {
    std::string path;                        // the name and folder are checked against the origin
    std::optional<std::uint64_t> dataBytes;  // what the file holds after the header; unknown for a pipe
    int tapeLabels = 0;                      // put before the UHL, so offsets are the file's own
};

// What the header, kHeaderLength bytes from its UHL on, breaks.
Findings checkHeader(const unsigned char* header, const HeaderContext& context);

// Where a header field lies: "UHLLONCOUNT at offset 47", offsets counted
// from the file's start, past `tapeLabels` labels.
std::string fieldPlace(field::Span span, int tapeLabels);

// The header held in the store, as its bytes.
void storeHeaderBytes(unsigned char* header);

// What the header held in the store breaks.
Findings checkStoreHeader(const HeaderContext& context);

// Whether a cell whose header breaks these rules can still be converted,
// on the user's word: not when an interval is zero, which no reader can use.
bool convertibleOnTrust(const Findings& findings);

// The origin's latitude and longitude in whole degrees (south-west corner),
// swapped first-edition origins read the right way; none when unreadable.
struct Origin {
    int latitude;
    int longitude;
};
std::optional<Origin> headerOrigin(const unsigned char* header);

}  // namespace dted
