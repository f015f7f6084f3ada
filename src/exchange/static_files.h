// The page's own files, served from one folder: only files inside it, each
// with the content type a browser needs (module scripts and WebAssembly are
// refused under a wrong one).
#pragma once

#include <string>

namespace exchange {

struct StaticFile {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The file for a request's decoded `path` under `root`: `/` is index.html;
// a path with `..`, a NUL or a backslash, a folder, a link leading out of
// `root` or a file that cannot be read is 404.
StaticFile readStaticFile(const std::string& root, const std::string& path);

std::string contentTypeOf(const std::string& path);

}  // namespace exchange
