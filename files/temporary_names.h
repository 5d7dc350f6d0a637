// The names of the temporary files outputs are written into, the same on
// every system: ".<name>.harlune-<host>-<pid>-<unique>" beside the target.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// The part of the name before the writer's pid, for a target named `name`
// on the machine `hostName`: the name cut short where the whole would be
// longer than `longestName`, the host as a tag (two machines writing into one
// shared folder may use the same process ids).
std::string temporaryNameStart(const std::string& name, const std::string& hostName, std::size_t longestName);

// The writer named in `entry`, a folder entry that begins with `start`; 0
// when the entry is not a temporary file of that form.
long long temporaryFileWriter(const std::string& entry, const std::string& start);

}  // namespace files
