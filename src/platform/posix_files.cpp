#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::posix {
namespace {

// A recording until it is closed. `temporary` is empty once the file has its
// name, or when it is written in place.
struct RecordingFile {
    int fd = -1;
    std::string path;
    std::string temporary;
    bool replace = false;
};
std::vector<RecordingFile> recordingFiles;

// Renames without replacing; file systems without that kind of rename get a
// link and an unlink, which cannot replace either.
int renameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from, to) != 0) return errno;
    ::unlink(from);
    return 0;
}

// A pipe made with mkfifo, which has a name in a folder and may have no
// writer for ever, unlike the pipes programs are joined by. One this program
// was started with as standard input (`/dev/stdin < FIFO`) has its writer:
// the shell waited for it.
bool isWaitingPipe(int fd, const struct stat& status) {
    struct stat input {};
    if (::fstat(STDIN_FILENO, &input) == 0 && input.st_dev == status.st_dev &&
        input.st_ino == status.st_ino) {
        return false;
    }
#ifdef PIPEFS_MAGIC
    struct statfs system {};
    return ::fstatfs(fd, &system) != 0 || system.f_type != PIPEFS_MAGIC;
#else
    (void)fd;
    return true;
#endif
}

// Something that is no file but can be written in place, as a recording is
// written, without waiting: /dev/null, /dev/full. A handle, or -1 with
// `error` set (ESPIPE for a pipe, a socket or a terminal).
int openDeviceInPlace(const std::string& path, const struct stat& status, int& error) {
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        error = ESPIPE;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::isatty(fd) || ::lseek(fd, 0, SEEK_CUR) < 0) {
        ::close(fd);
        error = ESPIPE;
        return -1;
    }
    return fd;
}

RecordingFile* recordingFile(int handle) {
    if (handle < 0 || handle >= static_cast<int>(recordingFiles.size())) return nullptr;
    RecordingFile& file = recordingFiles[handle];
    return file.fd >= 0 ? &file : nullptr;
}

}  // namespace

int createBeside(const std::string& path, std::string& temporary, int& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // Short enough for any file system's name limit, whatever `path` is.
    const std::string name = path.substr(folder.size()).substr(0, 160);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder;
        temporary += '.';
        temporary += name;
        temporary += ".pyoko-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    temporary.clear();
    return -1;
}

std::string savedName(const std::string& path) {
    std::string name = path;
    // As many links as the system itself follows before giving up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return name;
        target.resize(static_cast<std::size_t>(length));
        // A relative target is read from the link's own folder.
        const std::size_t slash = name.rfind('/');
        if (target.starts_with('/') || slash == std::string::npos) {
            name = target;
        } else {
            name.resize(slash + 1);
            name += target;
        }
    }
    return name;
}

void keepOwnerAndMode(int fd, const struct stat& replaced) {
    // One not allowed to give the file away may still keep its group.
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
    // After the owner: changing it clears the set-user-ID bits.
    ::fchmod(fd, replaced.st_mode & 07777);
}

int openFileToRead(const char* path, int& error) {
    // Opening never waits: a named pipe would wait for a writer, a serial
    // line for its carrier.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        error = errno;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return -1;
    }
    if (S_ISFIFO(status.st_mode) && isWaitingPipe(fd, status)) {
        ::close(fd);
        error = EAGAIN;
        return -1;
    }
    // A file, and a pipe some program already writes into (standard input,
    // a shell's <(...)), are read as they come. A device or a terminal stays
    // unwaited-for: one with nothing to give now fails its read with EAGAIN.
    if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

std::int64_t fileSize(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size;
}

long readFile(int handle, char* buffer, long size, int& error) {
    for (;;) {
        const ssize_t got = ::read(handle, buffer, static_cast<std::size_t>(size));
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

void closeFileToRead(int handle) { ::close(handle); }

int createRecordingFile(const char* path, bool replace, int& error) {
    RecordingFile file;
    file.path = savedName(path);
    file.replace = replace;
    struct stat status {};
    const bool exists = ::stat(file.path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        error = EISDIR;
        return -1;
    }
    if (exists && !replace) {
        error = EEXIST;
        return -1;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        file.fd = openDeviceInPlace(file.path, status, error);
    } else {
        file.fd = createBeside(file.path, file.temporary, error);
        if (file.fd >= 0 && exists) keepOwnerAndMode(file.fd, status);
    }
    if (file.fd < 0) return -1;
    for (std::size_t handle = 0; handle < recordingFiles.size(); ++handle) {
        if (recordingFiles[handle].fd < 0) {
            recordingFiles[handle] = file;
            return static_cast<int>(handle);
        }
    }
    recordingFiles.push_back(file);
    return static_cast<int>(recordingFiles.size()) - 1;
}

int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset) {
    const RecordingFile* file = recordingFile(handle);
    if (file == nullptr) return EBADF;
    while (size > 0) {
        const ssize_t written = ::pwrite(file->fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        data += written;
        offset += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int publishRecordingFile(int handle) {
    RecordingFile* file = recordingFile(handle);
    if (file == nullptr) return EBADF;
    if (file->temporary.empty()) return 0;
    const int failure =
        file->replace ? (std::rename(file->temporary.c_str(), file->path.c_str()) == 0 ? 0 : errno)
                      : renameNoReplace(file->temporary.c_str(), file->path.c_str());
    if (failure == 0) file->temporary.clear();
    return failure;
}

int closeRecordingFile(int handle) {
    RecordingFile* file = recordingFile(handle);
    if (file == nullptr) return EBADF;
    const int failure = ::close(file->fd) == 0 ? 0 : errno;
    if (!file->temporary.empty()) ::unlink(file->temporary.c_str());
    *file = RecordingFile{};
    return failure;
}

}  // namespace platform::posix
