// When the sound device is opened on the desktop: with the window, before
// the first loop pass asks for the title music.
#include "platform/sdl/backend.h"

namespace platform::sdl {

void openAudioAtStart() { openAudio(); }

void openAudioWhenDue() {}

}  // namespace platform::sdl
