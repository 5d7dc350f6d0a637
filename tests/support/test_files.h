// Scratch folders and whole-file helpers for the tests.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

// Names of the entries in a folder, sorted; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// The bytes of a regular file; nothing for anything else.
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);

struct CommandResult {
    int exitCode;
    std::string output;  // stdout and stderr together
};

// Runs a command through the shell and collects what it printed.
CommandResult runCommand(const std::string& command);

// The path quoted for the shell.
std::string quoted(const std::string& path);

}  // namespace testing_support
