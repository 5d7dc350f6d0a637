// The output rules on Windows: files told apart by volume and file index,
// looked at through a handle that follows no link and shares everything, so
// that looking never stands in another program's way.
#include "files/output_target.h"

#include <windows.h>

#include "files/messages.h"
#include "files/win32/wide_paths.h"

namespace files {

namespace {

bool statusOf(const std::string& path, DWORD linkFlag, FileStatus& status) {
    const HANDLE file = ::CreateFileW(win32Path(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | linkFlag, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool known = ::GetFileInformationByHandle(file, &info) &&
                       ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    ::CloseHandle(file);
    if (!known) return false;
    status.volume = info.dwVolumeSerialNumber;
    status.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.size =
        static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    status.changed = basic.ChangeTime.QuadPart;
    status.attributes = info.dwFileAttributes;
    return true;
}

}  // namespace

bool SeenFile::sameFile(const FileStatus& now) const {
    return now.volume == status.volume && now.index == status.index;
}

bool SeenFile::unchanged(const FileStatus& now) const {
    return sameFile(now) && now.size == status.size && now.changed == status.changed;
}

std::optional<SeenFile> seeFile(const std::string& path) {
    SeenFile seen;
    if (!statusOf(path, FILE_FLAG_OPEN_REPARSE_POINT, seen.status)) return std::nullopt;
    return seen;
}

std::vector<SeenFile> filesRead(const std::vector<std::string>& paths) {
    std::vector<SeenFile> read;
    for (const auto& path : paths) {
        SeenFile seen;
        if (statusOf(path, 0, seen.status)) read.push_back(seen);
    }
    return read;
}

// A device name opens the device in whatever folder it is given, so it is
// refused before anything is looked at.
OutputLook lookAtOutput(const std::string& path, const std::vector<SeenFile>& read) {
    OutputLook look;
    if (isReservedDeviceName(path)) {
        look.refusal = Result::failure(text::kCouldNotWrite, path + ": a device name Windows keeps in every folder");
        return look;
    }
    look.existing = seeFile(path);
    if (!look.existing) return look;
    if (look.existing->status.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        look.refusal = Result::failure(text::kCouldNotWrite, path + ": Is a directory");
        return look;
    }
    for (const auto& file : read) {
        if (file.sameFile(look.existing->status)) {
            look.refusal = Result::failure(text::kCouldNotWrite, path + ": " + text::kIsFileRead);
            return look;
        }
    }
    return look;
}

}  // namespace files
