/*
 * Turns a plain file name into the existing files a loader may try, best first. The executable's
 * folder is looked up through /proc and kept in statics, so later calls reuse it. When that lookup
 * fails, the working folder alone is searched.
 */
#include "platform/asset_path.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

fs::path executableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

const fs::path& installedFolder() {
    static const fs::path folder = [] {
        fs::path exeFolder = executableFolder();
        // Resolves the dots by text alone: /usr/bin gives /usr/share/pyoko.
        return exeFolder.empty() ? exeFolder
                                 : (exeFolder / ".." / "share" / "pyoko").lexically_normal();
    }();
    return folder;
}

}  // namespace

std::vector<std::string> assetCandidates(const char* fileName) {
    std::vector<std::string> found;
    if (fileName == nullptr || !isPlainFileName(fileName)) return found;
    static const fs::path exeFolder = executableFolder();
    // The other two entries start as empty paths and are skipped below unless the executable's
    // folder is known.
    std::array<fs::path, 3> candidates = {fs::path(fileName)};
    if (!exeFolder.empty()) {
        candidates[1] = installedFolder() / fileName;
        candidates[2] = exeFolder / "assets" / fileName;
    }
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        // With an error code passed, a missing or unreadable path counts as no file instead of
        // throwing.
        if (!candidate.empty() && fs::is_regular_file(candidate, error)) {
            found.push_back(candidate.string());
        }
    }
    return found;
}

std::string assetSearchDescription() {
    const fs::path& installed = installedFolder();
    return installed.empty() ? "the working folder" : "the working folder or " + installed.string();
}

}  // namespace platform
