// The test helpers on Windows: folders and files through std::filesystem,
// commands through cmd.exe.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "files/win32/wide_paths.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    // The counter outlives each object, so folders made one after another in a process get
    // different numbers, and the process id keeps test programs running side by side apart.
    static unsigned made = 0;
    const fs::path base = fs::temp_directory_path();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate =
            base / ("harlune-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made));
        std::error_code error;
        // create_directory returns false for a folder that already exists, so one left by an
        // earlier process with the same id is passed over for the next number, not shared.
        if (fs::create_directory(candidate, error)) {
            path_ = files::narrowed(candidate.wstring());
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor, as may happen while a file within is still open.
    fs::remove_all(files::widened(path_), error);
}

std::vector<std::string> TempDir::entries() const { return folderEntries(path_); }

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // If the folder cannot be opened the iterator equals the end and the list stays empty. The
    // iterator leaves out "." and ".." by itself, so no filter is needed.
    for (fs::directory_iterator it(files::widened(folder), error), end; !error && it != end; it.increment(error)) {
        names.push_back(files::narrowed(it->path().filename().wstring()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes readFile(const std::string& path) {
    std::error_code error;
    // The error is only there to keep a missing path from throwing; the answer is then false.
    if (!fs::is_regular_file(files::widened(path), error)) return {};
    std::ifstream in(fs::path(files::widened(path)), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(fs::path(files::widened(path)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

CommandResult runCommand(const std::string& command) {
    CommandResult result{-1, {}};
    FILE* pipe = ::_wpopen(files::widened(command + " 2>&1").c_str(), L"r");
    if (!pipe) return result;
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
    // Unlike the POSIX pclose, this returns the exit code of the command interpreter itself, with
    // nothing to unpack.
    result.exitCode = ::_pclose(pipe);
    return result;
}

// cmd.exe takes no quote within a quoted argument; no test path has one.
std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace testing_support
