// A desktop window shows no on-screen buttons: its hands are the keyboard and
// a pad. The page has buttons of its own (web/touch.cpp).
#include "platform/sdl/backend.h"

namespace platform::sdl {

int touchActions() { return 0; }

void takeTouchTaps() {}

}  // namespace platform::sdl
