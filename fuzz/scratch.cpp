/*
 * Keeps one temporary folder for the whole process, made on the first call of scratch(), and moves
 * whole files in and out by path; a failed setup or write ends in broken().
 */
#include "scratch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzing {

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/harlune-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) broken("a scratch folder can be made");
    path_ = pattern;
}

// rmdir removes only an empty folder, so runs must delete their own files first.
ScratchFolder::~ScratchFolder() { ::rmdir(path_.c_str()); }

std::vector<std::string> ScratchFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; once sorted, two listings can be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

ScratchFolder& scratch() {
    static ScratchFolder folder;
    return folder;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) broken("the scratch folder takes the input");
}

Bytes readBytes(const std::string& path) {
    // Opened at its end, so the position is the size; a file that cannot be opened gives no bytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void broken(const std::string& promise) {
    std::fprintf(stderr, "Broken promise: %s\n", promise.c_str());
    std::abort();
}

}  // namespace fuzzing
