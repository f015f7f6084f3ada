// What the search remembers of a state: everything the future of play
// depends on once a play frame has ended, and nothing else, so that two ways
// of reaching the same state are seen to be one.
#pragma once

#include <cstdint>

#include "player/player.h"

namespace solve {

// The player's part of a state. The rest of Player is either worked out
// afresh by the next frame (tile position, sampled cells) or the same in
// every state (the sprite, gravity); deaths belong to the path, not the
// state.
struct PlayerState {
    int worldX = 0;
    int screenX = 0;  // whole pixels: motion and rules move by whole pixels
    int y = 0;
    int velocityY = 0;
    int jumpCount = 0;
    // The game's lastJumpTime of 0: no jump since the last landing (or since
    // the stage began), which holds no jump back whatever the clock reads.
    bool noJumpSinceLanding = false;
    // Milliseconds from the last accepted jump to the end of the frame,
    // capped at the repeat time, past which every age behaves alike;
    // the repeat time when there was no jump since landing.
    int jumpAge = 0;
    // Presents modulo 3: the 60 Hz clock steps 16, 17, 17 ms, so the step
    // the next frame takes depends on where in that cycle it falls.
    int clockPhase = 0;
};

// A PlayerState in 52 bits, for hashing and ordering.
using PackedPlayer = std::uint64_t;

// False when the player does not fit the packed form (a fractional or far
// out position), which the game's rules never make.
bool pack(const PlayerState& state, PackedPlayer& packed);
PlayerState unpack(PackedPlayer packed);

// Only what hashing and the beam's ranking need, without unpacking all.
int packedWorldX(PackedPlayer packed);
int packedY(PackedPlayer packed);
int packedVelocityY(PackedPlayer packed);
int packedJumpCount(PackedPlayer packed);
int packedJumpAge(PackedPlayer packed);
// The packed state with its jump age and its no-jump-since-landing mark
// cleared. Of two states that differ only there, the older jump leaves the
// player every move of the newer, since the age only holds a jump back:
// holding Space while held back does what not holding it does. No jump
// since landing counts as the oldest.
PackedPlayer withoutJumpAge(PackedPlayer packed);

// The search runs its frames with the clock this far ahead of the game's
// readings less their waits, so that no jump put back by restore() reads 0.
// The clear's pause alone, which latestClockStart() leaves room for, is far
// longer, so the lead never makes the clock wrap.
inline constexpr int kSearchClockLeadMs = kJumpRepeatMs;

// The state of `player` at the end of a frame, the clock reading `now`.
bool capture(const Player& player, std::int64_t now, int clockPhase, PlayerState& state);

// Puts `state` into `player` for a frame starting at clock reading `now`;
// `shape` gives the fields no state changes. A jump is put back as the
// reading `now` less its age, which the game would take for no jump at all
// if it came to 0: `now` must be at least kSearchClockLeadMs.
void restore(const PlayerState& state, std::int64_t now, const Player& shape, Player& player);

}  // namespace solve
