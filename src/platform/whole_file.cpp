// Whole files written as the platform seam promises: beside their name
// first, under it only once complete. Shared by both desktop backends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/posix_files.h"

namespace {

int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// So that the new name survives a power cut as well as the new contents.
void syncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace platform {

int writeWholeFile(const char* path, const char* data, std::size_t size) {
    const std::string target = platform::posix::savedName(path);
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) return EISDIR;
    if (exists && !S_ISREG(status.st_mode)) return EINVAL;
    // A file its owner made read-only stays so, although its folder would
    // let a new file take its name.
    if (exists && ::access(target.c_str(), W_OK) != 0) return errno;
    std::string temporary;
    int error = 0;
    const int fd = platform::posix::createBeside(target, temporary, error);
    if (fd < 0) return error;
    if (exists) platform::posix::keepOwnerAndMode(fd, status);
    error = writeAll(fd, data, size);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolderOf(target);
    return 0;
}

}  // namespace platform

namespace platform {

int removeFile(const char* path) { return ::unlink(path) == 0 ? 0 : errno; }

}  // namespace platform
