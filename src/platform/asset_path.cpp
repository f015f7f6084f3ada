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

}  // namespace

std::string findAsset(const char* fileName) {
    if (fileName == nullptr || !isPlainFileName(fileName)) return {};
    static const fs::path exeFolder = executableFolder();
    std::array<fs::path, 3> candidates = {fs::path(fileName)};
    if (!exeFolder.empty()) {
        candidates[1] = exeFolder / ".." / "share" / "pyoko" / fileName;
        candidates[2] = exeFolder / "assets" / fileName;
    }
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!candidate.empty() && fs::is_regular_file(candidate, error)) return candidate.string();
    }
    return {};
}

}  // namespace platform
