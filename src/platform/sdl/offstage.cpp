// Runs played out of sight and hearing (platform/session.h), with a clock
// and actions of their own so that the player's session goes on undisturbed
// around them.
#include <cstdint>

#include "platform/clock_arithmetic.h"
#include "platform/sdl/session_hooks.h"
#include "platform/session.h"

namespace platform {
namespace sdl {
namespace {

struct Offstage {
    bool on = false;
    VirtualClock clock;
    int actions = 0;
};
Offstage offstage;

}  // namespace

bool isOffstage() { return offstage.on; }
void countOffstagePresent() { offstage.clock.presents += 1; }
void countOffstageWait(int ms) { offstage.clock.waited += ms; }
int offstageClockMs() { return virtualClockMs(offstage.clock); }
int offstageActions() { return offstage.actions; }

}  // namespace sdl

void goOffstage(std::int64_t start) { sdl::offstage = {true, {start, 0, 0}, 0}; }
void setOffstageActions(int actions) { sdl::offstage.actions = actions; }
void comeBackOnstage() { sdl::offstage.on = false; }

}  // namespace platform
