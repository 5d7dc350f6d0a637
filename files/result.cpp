#include "files/result.h"

#include <cstring>

namespace dted {

std::string systemReason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace dted
