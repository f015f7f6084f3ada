// Files the game cannot use are reported once each: the sound of a jump is
// asked for at every jump, and a broken one must not flood the terminal.
#include <cstdio>
#include <set>

#include "platform/asset_path.h"
#include "platform/sdl/backend.h"
#include "text/shown_name.h"

namespace platform::sdl {
namespace {

std::set<std::string> reported;

}  // namespace

void reportUnusable(const std::string& file, const std::string& reason) {
    if (!reported.insert(file).second) return;
    // The libraries' reasons quote the path again.
    std::fprintf(stderr, "pyoko: %s: %s\n", text::shownName(file).c_str(),
                 text::shownName(reason).c_str());
}

void reportMissing(const char* fileName) {
    reportUnusable(fileName, "not found in " + assetSearchDescription());
}

}  // namespace platform::sdl
