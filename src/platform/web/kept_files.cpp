// Whole files in a browser: the page's files live in memory, where writing
// one cannot stop halfway, and one in the kept folder is first put into the
// browser's storage, so that a save the storage refuses is a failed save.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/page.h"
#include "platform/platform.h"

namespace platform {
namespace page {
namespace {

// NOLINTBEGIN: the page's script, as emscripten takes it, which a C++
// formatter would break.
// clang-format off
// Each byte as one character of a string, which localStorage keeps as it is.
EM_JS(int, keepInBrowser, (const char* name, const char* data, int size), {
    try {
        let bytes = "";
        for (let at = 0; at < size; at += 8192) {
            bytes += String.fromCharCode.apply(null, HEAPU8.subarray(data + at, data + Math.min(size, at + 8192)));
        }
        localStorage.setItem("pyoko-kept:" + UTF8ToString(name), bytes);
        if (Module.onKept) Module.onKept(UTF8ToString(name));
        return 1;
    } catch (error) {
        return 0;
    }
});
EM_JS(void, forgetInBrowser, (const char* name), {
    try { localStorage.removeItem("pyoko-kept:" + UTF8ToString(name)); } catch (error) {}
    if (Module.onKept) Module.onKept(UTF8ToString(name));
});
EM_JS(void, restoreFromBrowser, (const char* folder), {
    const path = UTF8ToString(folder);
    try { FS.mkdir(path); } catch (error) {}
    try {
        for (let index = 0; index < localStorage.length; ++index) {
            const key = localStorage.key(index);
            const name = key.startsWith("pyoko-kept:") ? key.slice(11) : "";
            if (name === "" || name.includes("/") || name === "." || name === "..") continue;
            const bytes = localStorage.getItem(key);
            FS.writeFile(path + "/" + name, Uint8Array.from(bytes, (letter) => letter.charCodeAt(0)));
            if (Module.onKept) Module.onKept(name);
        }
    } catch (error) {}
});
// clang-format on
// NOLINTEND

// The name of a file right in the kept folder, else empty.
std::string_view keptName(std::string_view path) {
    const std::string_view folder = kKeptFolder;
    if (!path.starts_with(folder) || path.size() <= folder.size() + 1 ||
        path[folder.size()] != '/') {
        return {};
    }
    const std::string_view name = path.substr(folder.size() + 1);
    return name.find('/') == std::string_view::npos ? name : std::string_view();
}

}  // namespace

void restoreKeptFiles() { restoreFromBrowser(kKeptFolder); }

}  // namespace page

int writeWholeFile(const char* path, const char* data, std::size_t size) {
    const std::string name(page::keptName(path));
    if (!name.empty() && page::keepInBrowser(name.c_str(), data, static_cast<int>(size)) == 0) {
        return ENOSPC;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return errno;
    int error = std::fwrite(data, 1, size, file) == size ? 0 : EIO;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    return error;
}

int removeFile(const char* path) {
    const std::string name(page::keptName(path));
    if (!name.empty()) page::forgetInBrowser(name.c_str());
    return std::remove(path) == 0 ? 0 : errno;
}

}  // namespace platform
