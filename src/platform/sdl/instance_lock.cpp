// Only one game per user at a time. An abstract Unix socket serves as the
// lock: it leaves no file behind, and the kernel releases it when the process
// ends however it ends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

int lockSocket = -1;

}  // namespace

bool acquireInstanceLock() {
    if (lockSocket >= 0) return true;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without sockets there is no way to tell; better to play than to refuse.
    if (fd < 0) return true;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays '\0': the name lives in the abstract namespace.
    int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "pyoko-%u",
                               static_cast<unsigned>(getuid()));
    socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        bool taken = errno == EADDRINUSE;
        close(fd);
        return !taken;
    }
    lockSocket = fd;
    return true;
}

void releaseInstanceLock() {
    if (lockSocket >= 0) close(lockSocket);
    lockSocket = -1;
}

}  // namespace sdl
}  // namespace platform
