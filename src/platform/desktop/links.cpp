// Stage links on the desktop: no page address, and the system's clipboard.
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform {

const char* pageAddress() { return ""; }

Shared shareLink(const char* link) {
    return SDL_SetClipboardText(link) == 0 ? Shared::Copied : Shared::Refused;
}

}  // namespace platform
