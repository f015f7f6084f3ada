// Which face the game letters with on the desktop: fontconfig's best match
// for a fixed-pitch Japanese gothic.
#include <fontconfig/fontconfig.h>

#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {

// Preferred families first, then whatever fontconfig thinks is monospace and
// covers Japanese. Bold is asked for; a face without one is emboldened here.
FontFace findFontFace() {
    FontFace face;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(
        "IPAGothic,Noto Sans Mono CJK JP,IPAexGothic,monospace:lang=ja:weight=bold"));
    if (pattern == nullptr) return face;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return face;
    FcChar8* file = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    FcBool embolden = FcFalse;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        face.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        face.needsSyntheticBold = embolden || weight < FC_WEIGHT_DEMIBOLD;
    }
    FcPatternDestroy(match);
    return face;
}

// fontconfig keeps its configuration until told to let go of it.
void forgetFontSearch() { FcFini(); }

}  // namespace sdl
}  // namespace platform
