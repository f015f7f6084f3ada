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
    // Milliseconds from the last accepted jump to the end of the frame,
    // capped at the repeat time, past which every age behaves alike.
    int jumpAge = 0;
    // Presents modulo 3: the 60 Hz clock steps 16, 17, 17 ms, so the step
    // the next frame takes depends on where in that cycle it falls.
    int clockPhase = 0;
};

// A PlayerState in 51 bits, for hashing and ordering.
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
// The packed state with its jump age cleared. Of two states that differ only
// there, the older jump leaves the player every move of the newer, since the
// age only holds a jump back: holding Space while held back does what not
// holding it does.
PackedPlayer withoutJumpAge(PackedPlayer packed);

// The state of `player` at the end of a frame, the clock reading `now`.
bool capture(const Player& player, std::int64_t now, int clockPhase, PlayerState& state);

// Puts `state` into `player` for a frame starting at clock reading `now`;
// `shape` gives the fields no state changes.
void restore(const PlayerState& state, std::int64_t now, const Player& shape, Player& player);

}  // namespace solve
