// The page's pace: the browser calls one loop pass per animation frame it
// grants (web_main.cpp keeps them at 60 a second), so a present never waits
// and the renderer's vsync, which would retime the browser's main loop, is
// left alone.
#include "platform/sdl/backend.h"

namespace platform::sdl {

void choosePacing() {}

void paceFrame() {}

}  // namespace platform::sdl
