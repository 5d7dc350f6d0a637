// Preloaded into harlune-convert, it changes the input file in the gap
// between the converter's existence test (a stat of the input) and its read,
// as another process could at any moment: the test that loads it names the
// file in HARLUNE_RACE_PATH and what becomes of it in HARLUNE_RACE_ACTION:
// "vanish", "folder" (replaced by a folder) or "shrink:N" (cut to N bytes).
// It acts once, on the first successful stat of that path, so the race is
// lost every time without any sleep.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using StatFunction = int (*)(const char*, struct stat*);

void changeInput(const char* path, const std::string& action) {
    if (action == "vanish") {
        ::unlink(path);
    } else if (action == "folder") {
        ::unlink(path);
        ::mkdir(path, 0755);
    } else if (action.rfind("shrink:", 0) == 0) {
        ::truncate(path, std::atol(action.c_str() + std::strlen("shrink:")));
    }
}

}  // namespace

extern "C" int stat(const char* path, struct stat* info) {
    static const auto realStat = reinterpret_cast<StatFunction>(::dlsym(RTLD_NEXT, "stat"));
    static bool acted = false;
    const int result = realStat(path, info);
    const char* target = std::getenv("HARLUNE_RACE_PATH");
    const char* action = std::getenv("HARLUNE_RACE_ACTION");
    if (result == 0 && !acted && target && action && std::strcmp(path, target) == 0) {
        acted = true;
        changeInput(path, action);
    }
    return result;
}
