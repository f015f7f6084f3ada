// Every browser tab is a game of its own: there is nothing to lock.
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {

bool acquireInstanceLock() { return true; }

void releaseInstanceLock() {}

}  // namespace sdl
}  // namespace platform
