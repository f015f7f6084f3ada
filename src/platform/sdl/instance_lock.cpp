// Only one game per user at a time. The lock is an flock() on a file in a
// folder only this user can write to, so no other user can take it first; the
// kernel releases it when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

int lockFile = -1;

// A folder that is ours alone: owned by this user and writable by nobody else.
bool isPrivateFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 022) == 0;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $XDG_RUNTIME_DIR is private to the user by definition. Without it, the
// user's cache folder, made private when the game creates it.
std::string lockFolder() {
    std::string runtime = environment("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime)) return runtime;
    std::string cache = environment("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        std::string home = environment("HOME");
        if (home.empty() || home[0] != '/') return {};
        cache = home + "/.cache";
    }
    mkdir(cache.c_str(), 0700);
    std::string folder = cache + "/pyoko";
    mkdir(folder.c_str(), 0700);
    return isPrivateFolder(folder) ? folder : std::string();
}

}  // namespace

bool acquireInstanceLock() {
    if (lockFile >= 0) return true;
    std::string folder = lockFolder();
    // With nowhere private to keep a lock, better to play than to refuse.
    if (folder.empty()) return true;
    std::string path = folder + "/pyoko.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool taken = errno == EWOULDBLOCK;
        close(fd);
        return !taken;
    }
    lockFile = fd;
    return true;
}

void releaseInstanceLock() {
    if (lockFile >= 0) close(lockFile);
    lockFile = -1;
}

}  // namespace sdl
}  // namespace platform
