/*
 * Puts an errno value into words after the path it concerns.
 */
#include "files/result.h"

#include <cstring>

namespace files {

std::string systemReason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace files
