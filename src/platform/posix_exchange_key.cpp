/*
 * Finds the user's exchange key in a file under their config folder, making the key on first use.
 * exchangeKey() drives it: it opens the file and checks what it holds, or, when there is none,
 * makes the folders and a random key and links that into place. A program that loses the race to
 * make the key goes round once more and reads the winner's. Failures come back as false with the
 * reason in `error`.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/exchange_key.h"

namespace platform {
namespace {

std::string errorWords(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool isKey(const std::string& text) {
    if (text.size() != kExchangeKeyLength) return false;
    for (const char letter : text) {
        if (!((letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'f'))) return false;
    }
    return true;
}

// Each folder on the way, made for its user alone when it is new.
bool makeFolders(const std::string& path, std::string& error) {
    // The search starts past the leading slash and stops at the last one, so "/a/b/key" makes "/a"
    // and "/a/b" and leaves "key" to makeKey().
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errorWords("cannot make " + folder, errno);
            return false;
        }
    }
    return true;
}

bool readKey(int file, const std::string& path, std::string& key, std::string& error) {
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        error = errorWords("cannot read " + path, errno);
        return false;
    }
    // No permission bit may be set for group or others: 0600 & 077 is 0 and passes, 0644 & 077 is
    // 044 and is refused.
    if (!S_ISREG(status.st_mode) || (status.st_mode & 077) != 0) {
        error = path + " is not a file for its user alone; remove it or make it so (chmod 600)";
        return false;
    }
    // Room for the key, its newline and one byte more, so that a longer file fails isKey() by its
    // length instead of being cut down to a key.
    std::array<char, kExchangeKeyLength + 2> buffer{};
    const ssize_t size = ::read(file, buffer.data(), buffer.size());
    if (size < 0) {
        error = errorWords("cannot read " + path, errno);
        return false;
    }
    std::string text(buffer.data(), static_cast<std::size_t>(size));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!isKey(text)) {
        error = path + " holds no key; remove it to make a new one";
        return false;
    }
    key = text;
    return true;
}

bool randomKey(std::string& key, std::string& error) {
    std::array<unsigned char, kExchangeKeyLength / 2> bytes{};
    std::size_t got = 0;
    // getrandom() may give fewer bytes than asked or be interrupted by a signal, so it is asked
    // again for the rest.
    while (got < bytes.size()) {
        const ssize_t size = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (size < 0) {
            if (errno == EINTR) continue;
            error = errorWords("no random numbers for a key", errno);
            return false;
        }
        got += static_cast<std::size_t>(size);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    key.clear();
    for (const unsigned char byte : bytes) {
        // High half first: byte 0x3f becomes "3f", so half as many bytes as the key's length fill
        // it.
        key += kDigits[byte >> 4];
        key += kDigits[byte & 15];
    }
    return true;
}

// Written whole under a name of its own, then linked into place: two games
// started together both end up with the one key that got there first.
bool makeKey(const std::string& path, std::string& key, std::string& error) {
    if (!randomKey(key, error)) return false;
    const std::string fresh = path + ".new." + std::to_string(::getpid());
    const int file = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        error = errorWords("cannot make " + fresh, errno);
        return false;
    }
    const std::string line = key + "\n";
    const bool written =
        ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(file) == 0;
    // Kept now, because close() and the calls after it may change errno.
    const int writeError = errno;
    ::close(file);
    // link() fails with EEXIST where rename() would replace the other program's key.
    const bool linked = written && ::link(fresh.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    ::unlink(fresh.c_str());
    if (!written) {
        error = errorWords("cannot write " + fresh, writeError);
        return false;
    }
    if (!linked && linkError != EEXIST) {
        error = errorWords("cannot make " + path, linkError);
        return false;
    }
    // On EEXIST `error` is left untouched, which is how exchangeKey() tells a lost race from a
    // failure; `key` then holds a discarded value until readKey() sets it.
    return linked;  // EEXIST: another game made it meanwhile; read that one
}

}  // namespace

std::string exchangeKeyPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over, as is a relative HOME below, so the key's place
    // doesn't depend on the working directory.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/pyoko/exchange-key";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : "";
    }
    return std::string(home) + "/.config/pyoko/exchange-key";
}

// `error` has to be empty on entry, since any text in it after a lost race ends the attempts.
bool exchangeKey(std::string& key, std::string& error) {
    const std::string path = exchangeKeyPath();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // With O_NOFOLLOW a symbolic link under the key's own name fails to open and is reported,
        // not followed.
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (file >= 0) {
            const bool read = readKey(file, path, key, error);
            ::close(file);
            return read;
        }
        if (errno != ENOENT) {
            error = errorWords("cannot read " + path, errno);
            return false;
        }
        if (!makeFolders(path, error)) return false;
        if (makeKey(path, key, error)) return true;
        if (!error.empty()) return false;
    }
    error = "cannot make " + path;
    return false;
}

}  // namespace platform
