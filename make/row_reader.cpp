#include "make/row_reader.h"

#include <cpl_vsi.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/file_access.h"

namespace make {

namespace {

const char* const kPrefix = "/vsiharlune_rows/";
// Bytes between two rows (the parts of a row beside a window) read into a
// scratch buffer rather than costing another call.
constexpr std::size_t kLargestGap = 64 * 1024;

struct RowFile {
    int fd;
    vsi_l_offset position = 0;
    bool atEnd = false;
};

// GDAL hands the callbacks the path after the prefix; nullptr for none (the
// folder of a relative path) or for a name of this file system again, lest
// it be looked up here without end.
const char* pathOf(const char* name) {
    return *name && std::strncmp(name, kPrefix, std::strlen(kPrefix)) != 0 ? name : nullptr;
}

int statFile(void*, const char* name, VSIStatBufL* status, int) {
    const char* path = pathOf(name);
    return path ? VSIStatL(path, status) : -1;
}

char** listFolder(void*, const char* name, int maxFiles) {
    const char* path = pathOf(name);
    return path ? VSIReadDirEx(path, maxFiles) : nullptr;
}

void* openFile(void*, const char* name, const char* access) {
    if (std::strpbrk(access, "wa+")) {
        errno = EACCES;
        return nullptr;
    }
    const char* path = pathOf(name);
    const int fd = path ? files::openForReading(path) : -1;
    return fd < 0 ? nullptr : new RowFile{fd};
}

vsi_l_offset tell(void* file) { return static_cast<RowFile*>(file)->position; }

int seek(void* file, vsi_l_offset offset, int whence) {
    auto* f = static_cast<RowFile*>(file);
    if (whence == SEEK_END) {
        const long long length = files::fileLength(f->fd);
        if (length < 0) return -1;
        offset += static_cast<vsi_l_offset>(length);
    } else if (whence == SEEK_CUR) {
        offset += f->position;
    }
    f->position = offset;
    f->atEnd = false;
    return 0;
}

std::size_t read(void* file, void* into, std::size_t size, std::size_t count) {
    auto* f = static_cast<RowFile*>(file);
    if (size == 0 || count == 0) return 0;
    const ssize_t got = files::readFullyAt(f->fd, into, size * count, static_cast<off_t>(f->position));
    if (got < 0) return 0;
    f->position += static_cast<vsi_l_offset>(got);
    if (static_cast<std::size_t>(got) < size * count) f->atEnd = true;
    return static_cast<std::size_t>(got) / size;
}

// Rows a little apart in ascending order, as a window's rows lie, are read
// in one call, the bytes between them into the scratch buffer.
int readRanges(void* file, int count, void** into, const vsi_l_offset* offsets, const std::size_t* sizes) {
    const int fd = static_cast<RowFile*>(file)->fd;
    static char gap[kLargestGap];
    std::vector<files::ReadRange> run;
    for (int first = 0; first < count;) {
        run.clear();
        vsi_l_offset end = offsets[first];
        int next = first;
        while (next < count && offsets[next] >= end && offsets[next] - end <= kLargestGap &&
               static_cast<int>(run.size()) + 2 <= files::kMostReadRanges) {
            if (offsets[next] > end) run.push_back({gap, static_cast<std::size_t>(offsets[next] - end)});
            run.push_back({into[next], sizes[next]});
            end = offsets[next] + sizes[next];
            ++next;
        }
        if (!files::readRangesAt(fd, run.data(), static_cast<int>(run.size()), static_cast<off_t>(offsets[first]))) {
            return -1;
        }
        first = next;
    }
    return 0;
}

int atEnd(void* file) { return static_cast<RowFile*>(file)->atEnd ? 1 : 0; }

int closeFile(void* file) {
    auto* f = static_cast<RowFile*>(file);
    files::closeKeepingError(f->fd);
    delete f;
    return 0;
}

void install() {
    VSIFilesystemPluginCallbacksStruct* callbacks = VSIAllocFilesystemPluginCallbacksStruct();
    callbacks->stat = statFile;
    callbacks->read_dir = listFolder;
    callbacks->open = openFile;
    callbacks->tell = tell;
    callbacks->seek = seek;
    callbacks->read = read;
    callbacks->read_multi_range = readRanges;
    callbacks->eof = atEnd;
    callbacks->close = closeFile;
    VSIInstallPluginHandler(kPrefix, callbacks);  // keeps a copy
    VSIFreeFilesystemPluginCallbacksStruct(callbacks);
}

}  // namespace

std::string rowReaderPath(const std::string& path) {
    static const bool installed = (install(), true);
    (void)installed;
    return kPrefix + path;
}

std::string withoutRowReader(std::string text) {
    const std::size_t length = std::strlen(kPrefix);
    for (std::size_t at; (at = text.find(kPrefix)) != std::string::npos;) text.erase(at, length);
    return text;
}

}  // namespace make
