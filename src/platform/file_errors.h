// Why a file the player named could not be read or written, in words: the
// refusals of platform.h's files that std::strerror() would word poorly.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

inline std::string fileErrorText(int error) {
    switch (error) {
        case EISDIR:
            return "a directory, not a file";
        case EAGAIN:
            return "a named pipe or a terminal, which would wait for input; give a file, or "
                   "pipe the text into standard input";
        case ESPIPE:
            return "a pipe or a terminal, which cannot hold a recording";
        default:
            return std::strerror(error);
    }
}

}  // namespace platform
