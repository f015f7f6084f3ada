/*
 * Turns a request path into a file's contents and content type, or into a 404. readStaticFile
 * first refuses paths by their text, then resolves both the root and the file on disk and compares
 * them, and only then reads the whole file into memory. Each refusal gives the same answer, so a
 * client cannot tell a missing file from a forbidden one.
 */
#include "exchange/static_files.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace exchange {
namespace {

// Larger files than this are none of the page's.
constexpr std::uintmax_t kLargestFile = 64u << 20;

StaticFile notFound() { return {404, "text/plain; charset=utf-8", "not found\n"}; }

}  // namespace

std::string contentTypeOf(const std::string& path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".data", "application/octet-stream"},
    }};
    // The match is case-sensitive, so `.PNG` falls through to the general binary type.
    for (const auto& [extension, type] : kTypes) {
        if (path.ends_with(extension)) return std::string(type);
    }
    return "application/octet-stream";
}

StaticFile readStaticFile(const std::string& root, const std::string& path) {
    if (root.empty() || !path.starts_with('/')) return notFound();
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        return notFound();
    }
    std::string relative = path.substr(1);
    // `/` becomes `index.html` and `/maps/` becomes `maps/index.html`.
    if (relative.empty() || relative.ends_with('/')) relative += "index.html";
    // Compares whole path components, so `a..b` is allowed while `a/../b` is not.
    for (const auto& part : std::filesystem::path(relative)) {
        if (part == ".." || part == ".") return notFound();
    }
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::canonical(root, failed);
    if (failed) return notFound();
    // Resolved, so that a symbolic link inside cannot lead outside.
    const std::filesystem::path file = std::filesystem::canonical(base / relative, failed);
    if (failed) return notFound();
    // Compares by component: with base `/srv/page`, the file `/srv/page2/a` differs at `page2`,
    // where a plain string prefix would have matched.
    const auto [baseEnd, fileAt] =
        std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (baseEnd != base.end()) return notFound();
    // The limit is 64 << 20, or 67,108,864 bytes, as the body is held in memory.
    if (!std::filesystem::is_regular_file(file, failed) ||
        std::filesystem::file_size(file, failed) > kLargestFile || failed) {
        return notFound();
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    // An empty file marks `contents` as failed but not `in`, so it is still served with 200.
    if (!in) return notFound();
    return {200, contentTypeOf(file.string()), std::move(contents).str()};
}

}  // namespace exchange
