// When the page's sound is opened: at the first present after the page has
// shown its first picture (web_main.cpp notes the moment in the page). The
// first time a browser opens sound it starts its audio service, which holds
// the page up for a second or more; a browser holds a page's sound until the
// player's first key or touch anyway, so the title music asked for meanwhile
// loses nothing by starting a few frames later.
#include <emscripten.h>

#include "platform/sdl/backend.h"

namespace platform::sdl {

namespace {

bool opened = false;

}  // namespace

void openAudioAtStart() {}

void openAudioWhenDue() {
    if (opened || EM_ASM_INT(return Module.firstPictureMs != null) == 0) return;
    opened = true;
    openAudio();
}

}  // namespace platform::sdl
