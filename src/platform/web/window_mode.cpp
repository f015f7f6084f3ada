// A page may only go full screen when the player asks (F11 or its button);
// until then the window is the page's canvas, sized by the page.
#include "platform/sdl/backend.h"

namespace platform::sdl {

Uint32 firstWindowMode() { return 0; }

}  // namespace platform::sdl
