// Actions fixed for a whole loop pass while a demo plays or a run is
// recorded: given for each pass from above, or one reading of the live
// keyboard and pad. Live play without either reads the actions whenever the
// game asks, as the keyboard and pad have them then.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"
#include "platform/session.h"

namespace platform {
namespace sdl {
namespace {

struct FixedActions {
    bool on = false;
    PassActions source = PassActions::Live;
    int next = 0;  // for the next pass, when given
    long passes = 0;
    int actions = 0;
};
FixedActions fixed;

// Escape on the keyboard still counts, so a demo can be left at once.
int nextGivenActions() { return fixed.next | (liveActions() & Quit); }

}  // namespace

int liveActions() {
    if (screen.window == nullptr) return 0;
    return keyboardActions() | padActions() | touchActions();
}

void startPass() {
    ++fixed.passes;
    if (!fixed.on) return;
    fixed.actions = fixed.source == PassActions::Given ? nextGivenActions() : liveActions();
}

}  // namespace sdl

void fixActionsPerPass(PassActions source) {
    sdl::fixed.on = true;
    sdl::fixed.source = source;
}

void setNextPassActions(int actions) { sdl::fixed.next = actions; }

long passesStarted() { return sdl::fixed.passes; }
int passActions() { return sdl::fixed.actions; }

int actionsHeld() {
    if (sdl::isOffstage()) return sdl::offstageActions();
    return sdl::fixed.on ? sdl::fixed.actions : sdl::liveActions();
}

}  // namespace platform
