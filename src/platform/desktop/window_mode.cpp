// The game takes the whole screen from the start; F11 makes it a window.
#include "platform/sdl/backend.h"

namespace platform::sdl {

Uint32 firstWindowMode() { return SDL_WINDOW_FULLSCREEN_DESKTOP; }

}  // namespace platform::sdl
