// What every fuzz target shares: a scratch folder for the files a run
// reads and writes, whole-file helpers, and the way a broken promise aborts,
// so that the fuzzer keeps the input that broke it.
#pragma once

#include <string>
#include <vector>

namespace fuzzing {

using Bytes = std::vector<unsigned char>;

// Made once per process and removed at exit; every run leaves it empty.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const char* name) const { return path_ + "/" + name; }
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

ScratchFolder& scratch();

void writeBytes(const std::string& path, const Bytes& bytes);
Bytes readBytes(const std::string& path);

[[noreturn]] void broken(const std::string& promise);

inline void require(bool holds, const char* promise) {
    if (!holds) broken(promise);
}

}  // namespace fuzzing
