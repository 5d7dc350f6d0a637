/*
 * Builds the beginning of a temporary file's name and reads the writer's process id back from a
 * folder entry. Both functions rely on one layout. An entry counts only if it has the beginning
 * built for its target, then digits, a dash and a unique part of fixed length.
 */
#include "files/temporary_names.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "files/safe_writer.h"

namespace files {

namespace {

constexpr std::size_t kHostTagLength = 8;
constexpr std::size_t kMostPidDigits = 10;

std::string hostTag(const std::string& hostName) {
    std::uint32_t hash = 2166136261u;
    for (const char c : hostName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[kHostTagLength + 1];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
    return hex;
}

}  // namespace

std::string temporaryNameStart(const std::string& name, const std::string& hostName, std::size_t longestName) {
    // What the fixed parts leave for the name: 255 gives 255 - 1 - 9 - 8 - 10 - 2 - 6 = 219 bytes,
    // the 2 being the dashes around the process id.
    const std::size_t room =
        longestName - 1 - std::strlen(kTemporaryMarker) - kHostTagLength - kMostPidDigits - 2 - kTemporaryUniqueLength;
    return "." + name.substr(0, room) + kTemporaryMarker + hostTag(hostName) + "-";
}

long long temporaryFileWriter(const std::string& entry, const std::string& start) {
    if (entry.compare(0, start.size(), start) != 0) return 0;
    const std::size_t dash = entry.find('-', start.size());
    if (dash == std::string::npos || dash == start.size() || dash - start.size() > kMostPidDigits ||
        entry.size() != dash + 1 + kTemporaryUniqueLength ||
        entry.find_first_not_of("0123456789", start.size()) != dash) {
        return 0;
    }
    // At most ten digits fit a long long, so stoll cannot throw here; a number beyond INT_MAX
    // counts as no writer.
    const long long writer = std::stoll(entry.substr(start.size(), dash - start.size()));
    return writer <= INT_MAX ? writer : 0;
}

}  // namespace files
