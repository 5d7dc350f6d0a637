// What a file must show before its header can be read at all: tape labels
// told from the UHL, the three records' tags, counts a cell can have. The
// reader and the inspector look with the same eyes.
#pragma once

#include <cstring>
#include <optional>

#include "dted/dted_layout.h"

namespace dted {

inline bool startsWithTag(const unsigned char* record, const char* tag) { return std::memcmp(record, tag, 3) == 0; }

inline bool isTapeLabel(const unsigned char* record) {
    return startsWithTag(record, kVolumeLabelTag) || startsWithTag(record, kHeaderLabelTag);
}

// `header` from its UHL on.
inline bool hasRecordTags(const unsigned char* header) {
    return startsWithTag(header + kUhlOffset, kUhlTag) && startsWithTag(header + kDsiOffset, kDsiTag) &&
           startsWithTag(header + kAccOffset, kAccTag);
}

inline bool isValidCount(std::optional<int> count) { return count && *count >= 1 && *count <= kMaxCount; }

}  // namespace dted
