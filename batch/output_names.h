// The one rule for every name Harlune writes that comes from what an input
// holds (an archive's name, an entry's, a folder's or a cell's): it must
// name a file or folder inside the folder the user pointed at. The rule is
// the same on every system, so that a delivery written here can be copied
// to any other.
#pragma once

#include <string>

namespace batch {

// Why `name`, one part of an output's path, names no file or folder of its
// own inside its folder; empty when it does. Refused: empty, "." and "..",
// a separator, a drive ("C:"), and the names Windows keeps for devices
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension).
std::string whyNotAName(const std::string& name);

// Why `relative`, an output's path under its folder, would not stay inside
// it: the reason of its first part that whyNotAName refuses; empty when it
// stays inside.
std::string whyNotInside(const std::string& relative);

}  // namespace batch
