// Only one game per user at a time. The lock is an flock() on a file in a
// folder only this user can write to, so no other user can take it first; the
// kernel releases it when the process ends, however it ends.
//
// The folder may sit in a place others can write to ($XDG_CACHE_HOME set to
// a shared folder), where another user could have put a link in its stead:
// so the folder and the lock file are opened without following links, and
// both must be this user's.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

int lockFile = -1;

bool ownedByUs(int descriptor, mode_t type) {
    struct stat info {};
    return fstat(descriptor, &info) == 0 && (info.st_mode & S_IFMT) == type &&
           info.st_uid == getuid() && (info.st_mode & 022) == 0;
}

// The folder at `path`, when it is ours alone: a folder, not a link to one,
// owned by this user and writable by nobody else. -1 otherwise.
int openPrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') return -1;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0 && !ownedByUs(folder, S_IFDIR)) {
        close(folder);
        return -1;
    }
    return folder;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $HOME, or the password database's entry for this user when it is not set,
// as a shell would find it.
std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        home = found->pw_dir;
    }
    return home;
}

// $XDG_RUNTIME_DIR is private to the user by definition. Without it, the
// user's cache folder, made private when the game creates it.
int openLockFolder() {
    const int runtime = openPrivateFolder(environment("XDG_RUNTIME_DIR"));
    if (runtime >= 0) return runtime;
    std::string cache = environment("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        const std::string home = homeFolder();
        if (home.empty() || home[0] != '/') return -1;
        cache = home + "/.cache";
    }
    mkdir(cache.c_str(), 0700);
    const std::string folder = cache + "/pyoko";
    mkdir(folder.c_str(), 0700);
    return openPrivateFolder(folder);
}

}  // namespace

bool acquireInstanceLock() {
    if (lockFile >= 0) return true;
    const int folder = openLockFolder();
    // With nowhere private to keep a lock, better to play than to refuse.
    if (folder < 0) return true;
    const int fd = openat(folder, "pyoko.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    close(folder);
    if (fd < 0) return true;
    if (!ownedByUs(fd, S_IFREG)) {
        close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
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
