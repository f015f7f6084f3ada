// A player with only a game controller: the real game and the real SDL
// backend in a real X server, driven pass by pass from virtual pads plugged
// in and out in-process. No key is ever pressed.
//
// Pads with two different layouts take turns:
// - the first maps Start to raw button 9 and Back to raw button 8, with the
//   d-pad on a hat, as many pads report themselves on Linux: raw button 9
//   must not jump on it, because it is Start;
// - the others are laid out in SDL's own order (raw button i is controller
//   button i, the d-pad on buttons): there raw button 9 is a shoulder button
//   and jumps, as it always has.
//
// The clock is real, so waits are counted in passes until something happens,
// with generous limits.
//
// Given RECORDING and TRACE, the play is also recorded as --record records
// it, and each pass's state written to TRACE in pyoko-sim's first trace
// columns, so that a replay of the recording can be held against the play.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/session.h"
#include "game/game.h"
#include "platform/platform.h"

namespace {

Game game{};
Session session;
std::FILE* trace = nullptr;
long passes = 0;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    std::exit(1);
}

void check(bool condition, const std::string& message) {
    if (!condition) fail(message);
    std::printf("ok: %s\n", message.c_str());
}

void pass() {
    if (!runLoopPass(game)) fail("the loop ended");
    afterLoopPass(session);
    if (trace == nullptr) return;
    const Player& player = game.player;
    std::fprintf(trace, "%ld,%d,%d,%d,%.1f,%.1f,%d,%d,%d,%d\n", ++passes,
                 static_cast<int>(game.state), game.stageCursor, player.worldX,
                 static_cast<double>(player.screenX), static_cast<double>(player.y),
                 player.velocityY, player.jumpCount, player.deaths, player.cleared);
}

// Runs passes until `condition` holds after one; false when `limit` passes
// did not bring it about.
bool passUntil(const std::function<bool()>& condition, int limit) {
    for (int count = 0; count < limit; ++count) {
        pass();
        if (condition()) return true;
    }
    return false;
}

// Runs passes until the game's clock has moved on by more than `ms`.
void passFor(
    int ms, const std::function<void()>& afterEachPass = [] {}) {
    const int start = platform::clockMs();
    while (platform::clockMs() - start <= ms) {
        pass();
        afterEachPass();
    }
}

bool standing() { return game.player.jumpCount == 0; }

struct PadLayout {
    const char* name;
    // SDL mapping fields after the name; empty for SDL's own mapping of a
    // virtual controller.
    const char* mapping;
    int buttons;
    int hats;
    int south, start, back, rawNine;
    int dpadLeft, dpadRight;  // raw buttons; -1 when the d-pad is hat 0
};

constexpr int kOnHat = -1;

const PadLayout kStartOnNine = {
    "pad with Start on raw button 9",
    "a:b0,b:b1,x:b3,y:b2,leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,guide:b10,"
    "leftstick:b11,rightstick:b12,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "leftx:a0,lefty:a1,rightx:a3,righty:a4,lefttrigger:a2,righttrigger:a5,",
    13,
    1,
    0,
    9,
    8,
    9,
    kOnHat,
    kOnHat};

const PadLayout kSdlOrder = {"pad in SDL's order",
                             "",
                             SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1,
                             0,
                             SDL_CONTROLLER_BUTTON_A,
                             SDL_CONTROLLER_BUTTON_START,
                             SDL_CONTROLLER_BUTTON_BACK,
                             9,
                             SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                             SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

struct Pad {
    const PadLayout* layout;
    SDL_JoystickID id;
    SDL_Joystick* joystick;
};

int deviceIndexOf(SDL_JoystickID id) {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) return index;
    }
    return -1;
}

Pad plugIn(const PadLayout& layout) {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = static_cast<Uint16>(layout.buttons);
    desc.nhats = static_cast<Uint16>(layout.hats);
    desc.name = layout.name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) fail(std::string("cannot attach a virtual pad: ") + SDL_GetError());
    if (*layout.mapping != '\0') {
        // Bytes 2 and 3 of a virtual pad's GUID hold a checksum of its name;
        // a mapping keyed on the GUID without it applies to the pad, as long
        // as the controller layer has not yet made its own mapping for it.
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        guid.data[2] = guid.data[3] = 0;
        char guidText[33];
        SDL_JoystickGetGUIDString(guid, guidText, sizeof guidText);
        std::string mapping = std::string(guidText) + "," + layout.name + "," + layout.mapping;
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
            fail(std::string("cannot map the virtual pad: ") + SDL_GetError());
        }
    }
    Pad pad = {&layout, SDL_JoystickGetDeviceInstanceID(index), SDL_JoystickOpen(index)};
    if (pad.joystick == nullptr)
        fail(std::string("cannot open the virtual pad: ") + SDL_GetError());
    return pad;
}

void unplug(Pad& pad) {
    if (SDL_JoystickDetachVirtual(deviceIndexOf(pad.id)) != 0) {
        fail(std::string("cannot detach the virtual pad: ") + SDL_GetError());
    }
    SDL_JoystickClose(pad.joystick);
    pad.joystick = nullptr;
}

void setButton(const Pad& pad, int button, bool down) {
    SDL_JoystickSetVirtualButton(pad.joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

enum Side { Left, Right, Centre };

void setDpad(const Pad& pad, Side side) {
    if (pad.layout->dpadLeft == kOnHat) {
        Uint8 hat = side == Left ? SDL_HAT_LEFT : side == Right ? SDL_HAT_RIGHT : SDL_HAT_CENTERED;
        SDL_JoystickSetVirtualHat(pad.joystick, 0, hat);
        return;
    }
    setButton(pad, pad.layout->dpadLeft, side == Left);
    setButton(pad, pad.layout->dpadRight, side == Right);
}

void setStick(const Pad& pad, double share) {
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX,
                               static_cast<Sint16>(share * SDL_JOYSTICK_AXIS_MAX));
}

// Down and up again before the game's next look at the pad: SDL reports both
// in the same batch of events, and the held state the game reads is up.
void tap(const std::function<void(bool)>& set) {
    set(true);
    SDL_JoystickUpdate();
    set(false);
    SDL_JoystickUpdate();
}

void tapButton(const Pad& pad, int button) {
    tap([&](bool down) { setButton(pad, button, down); });
}

void tapDpad(const Pad& pad, Side side) {
    tap([&](bool down) { setDpad(pad, down ? side : Centre); });
}

// A jump is the only thing that sends the player upwards from the floor
// without a death (which puts it back at the top of the start).
bool jumpedFrom(float standingY, int deathsBefore) {
    return game.player.y < standingY && game.player.velocityY < 0 &&
           game.player.deaths == deathsBefore;
}

// Holds a direction from the stage's first frame: the player falls from the
// start without touching anything for a while, so every pass while falling
// is one 5-pixel step of the pad alone.
void runRightWhileFalling(const char* how) {
    if (game.state != Play || game.playFrames != 0)
        fail("runRightWhileFalling before a stage start");
    int steps = 0;
    bool exact = true;
    do {
        pass();
        ++steps;
        if (game.player.jumpCount != 0 && game.player.worldX != 5 * steps) exact = false;
    } while (game.player.jumpCount != 0 && steps < 120);
    check(exact && steps > 10, std::string(how) + " runs right, 5 px a pass, while falling (" +
                                   std::to_string(steps) + " passes, worldX " +
                                   std::to_string(game.player.worldX) + ")");
    check(standing(), "and the player lands");
}

void titleWithFirstPad(Pad& pad) {
    for (int count = 0; count < 5; ++count) pass();
    check(game.state == Title && game.stageCursor == 0,
          "the game starts on the title page with stage 1 chosen");

    // Start is Space for leaving the title page, yet it must not jump,
    // although on this pad it is raw button 9.
    setButton(pad, pad.layout->start, true);
    check(passUntil([] { return game.state == Play; }, 2), "holding Start starts a stage");
    check(game.stageCursor == 0, "stage 1");
    check(passUntil(standing, 120), "the player lands with Start still held");
    const float standingY = game.player.y;
    bool jumped = false;
    passFor(600,
            [&] { jumped = jumped || game.player.y < standingY || game.player.velocityY < 0; });
    check(!jumped && standing(), "Start held for 600 ms never jumps");
    setButton(pad, pad.layout->start, false);

    tapButton(pad, pad.layout->back);
    pass();
    check(game.state == Title, "a tap on Back between two passes gives up the stage");

    // The cursor: a d-pad tap too short for any pass to see it held.
    const int beforeFirstStep = platform::clockMs();
    tapDpad(pad, Right);
    pass();
    check(game.stageCursor == 1, "a d-pad tap to the right moves the cursor to stage 2");

    // Holding the stick repeats, no faster than every 300 ms.
    setStick(pad, 1.0);
    check(passUntil([] { return game.stageCursor == 2; }, 120),
          "the stick held right moves on to stage 3");
    const int betweenSteps = platform::clockMs() - beforeFirstStep;
    check(betweenSteps > 300,
          "not before 300 ms after the first step (" + std::to_string(betweenSteps) + " ms)");
    setStick(pad, 0.3);
    passFor(400);
    check(game.stageCursor == 2, "the stick at 30 %, inside the dead zone, does not move it");
    tap([&](bool down) { setStick(pad, down ? -0.5 : 0.0); });
    pass();
    check(game.stageCursor == 1, "a flick of the stick half-way left moves it back to stage 2");
}

void stageTwoThenUnplug(Pad& pad) {
    tapButton(pad, pad.layout->south);
    pass();
    check(game.state == Play && game.stageCursor == 1,
          "a tap on the south button starts the chosen stage 2");

    setDpad(pad, Right);
    runRightWhileFalling("the d-pad held right");
    const float standingY = game.player.y;
    const int deaths = game.player.deaths;
    setButton(pad, pad.layout->south, true);
    const bool jumped = passUntil([&] { return jumpedFrom(standingY, deaths); }, 3);
    check(jumped, "the south button jumps (y " + std::to_string(game.player.y) + " from " +
                      std::to_string(standingY) + ")");
    pass();

    // Unplugged mid-jump with right and jump held: the game plays on, and
    // nothing of the pad stays held.
    unplug(pad);
    pass();
    const int worldX = game.player.worldX;
    const int playFrames = game.playFrames;
    int airborne = 0;
    bool drifted = false;
    for (; airborne < 10 && game.player.jumpCount != 0; ++airborne) {
        pass();
        drifted = drifted || game.player.worldX != worldX;
    }
    check(airborne == 10 && !drifted, "after unplugging, the held d-pad no longer runs");
    for (int count = 0; count < 30; ++count) pass();
    check(game.state == Play && game.playFrames == playFrames + airborne + 30,
          "the stage goes on without a controller, a play frame every pass");
}

void secondPadPickedUp(Pad& pad) {
    // Pressed at once, before the game has seen the pad arrive, a button
    // could not count; a player takes longer than a pass to press one.
    pass();
    setButton(pad, pad.layout->back, true);
    check(passUntil([] { return game.state == Title; }, 3),
          "a pad plugged in mid-stage is picked up: its Back gives up the stage");
    setButton(pad, pad.layout->back, false);
    pass();
}

// A pad plugged in while another is in use waits its turn, and takes over
// when the one in use is unplugged.
void thirdPadTakesOver(Pad& second, Pad& third) {
    pass();
    setButton(third, third.layout->south, true);
    setDpad(third, Left);
    const bool ignored =
        !passUntil([] { return game.state != Title || game.stageCursor != 1; }, 30);
    check(ignored, "a pad plugged in while another is in use is not read");
    setButton(third, third.layout->south, false);
    setDpad(third, Centre);
    pass();

    unplug(second);
    pass();
    setDpad(third, Left);
    check(passUntil([] { return game.stageCursor == 0; }, 3),
          "once the pad in use is unplugged, the other one's d-pad chooses stage 1");
    setDpad(third, Centre);

    setButton(third, third.layout->south, true);
    check(passUntil([] { return game.state == Play; }, 2), "its south button starts stage 1");
    setButton(third, third.layout->south, false);
    setStick(third, 1.0);
    runRightWhileFalling("its stick held right");
    setStick(third, 0.0);

    // On this pad raw button 9 is a shoulder button, which jumps.
    pass();
    const float standingY = game.player.y;
    const int deaths = game.player.deaths;
    tapButton(third, third.layout->rawNine);
    pass();
    check(jumpedFrom(standingY, deaths), "a tap on raw button 9, not Start or Back here, jumps");
    setButton(third, third.layout->rawNine, true);
    check(passUntil([] { return game.player.jumpCount == 2; }, 60),
          "held, it jumps once more in the air");
    setButton(third, third.layout->rawNine, false);

    tapButton(third, third.layout->back);
    pass();
    check(game.state == Title && game.stageCursor == 0, "its Back returns to the title page");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        SessionOptions options;
        options.recordFile = argv[1];
        trace = std::fopen(argv[2], "w");
        if (trace == nullptr || !beginSession(options, session)) fail("cannot record");
    }
    // A pad already plugged in when the game starts. Only the joystick layer
    // is up yet, so the pad's own mapping is in place before the game's
    // controller layer first looks at it.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) fail(SDL_GetError());
    Pad first = plugIn(kStartOnNine);
    if (startGame(game) != 0) fail("the game does not start");

    titleWithFirstPad(first);
    stageTwoThenUnplug(first);
    Pad second = plugIn(kSdlOrder);
    secondPadPickedUp(second);
    Pad third = plugIn(kSdlOrder);
    thirdPadTakesOver(second, third);

    unplug(third);
    endGame();
    if (trace != nullptr && (endSession(session, game.best) != 0 || std::fclose(trace) != 0)) {
        fail("the recording or the trace was not written");
    }
    std::printf("PASS pad_play\n");
    return 0;
}
