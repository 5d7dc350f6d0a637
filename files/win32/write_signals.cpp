#include "files/write_signals.h"

namespace files {

// A closed pipe or a full disk fails the write on Windows; nothing kills it.
void ignoreSignalsThatKillWrites() {}

}  // namespace files
