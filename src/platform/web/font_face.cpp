// Which face the game letters with in a browser: there is no fontconfig, so
// the page carries its own copy of the gothic face, cut down to the letters
// the game draws (scripts/web_font.py makes it).
#include <string>
#include <vector>

#include "platform/asset_path.h"
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {

// The face has a regular weight only, like the one the desktop finds, so it
// is emboldened here the same way.
FontFace findFontFace() {
    FontFace face;
    std::vector<std::string> found = assetCandidates("pyoko-gothic.ttf");
    if (!found.empty()) face.file = found.front();
    face.needsSyntheticBold = true;
    return face;
}

void forgetFontSearch() {}

}  // namespace sdl
}  // namespace platform
