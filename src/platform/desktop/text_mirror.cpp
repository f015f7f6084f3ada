// A window's text is read from its picture alone; the page's own mirror
// (src/platform/web/text_mirror.cpp) takes this file's place.
#include "platform/sdl/backend.h"

namespace platform::sdl {

void mirrorText(const char* /*text*/) {}

void mirrorShown() {}

}  // namespace platform::sdl
