/*
 * Converts the player between the game's own form, a PlayerState and a packed integer. capture()
 * and pack() lead from a finished frame to the integer; unpack() and restore() lead back to a
 * player ready for the next frame. Jump times are kept as ages, so that states reached at
 * different clock readings can compare equal. The Field constants describe the layout for both
 * put() and get().
 */
#include "solve/search_state.h"

#include <algorithm>

namespace solve {
namespace {

// A bit field of the packed form, with the bias that makes its value
// non-negative. worldX comes lowest, so that packed values of one height
// and speed order by position.
struct Field {
    int shift;
    int bits;
    int bias;
};
// Each shift is the previous shift plus its bits, ending at bit 52. A field holds -bias to 2^bits
// - bias - 1, here -16 to 8175.
constexpr Field kWorldX{0, 13, 16};
constexpr Field kScreenX{13, 9, 16};
constexpr Field kY{22, 10, 32};
constexpr Field kVelocityY{32, 7, 64};
constexpr Field kJumpCount{39, 2, 0};
constexpr Field kJumpAge{41, 8, 0};
constexpr Field kClockPhase{49, 2, 0};
constexpr Field kNoJumpSinceLanding{51, 1, 0};

// Refuses a value outside its field, which would spill into the neighbours: a velocityY of -65 is
// stored as -1 and fails. The bits are ORed in, so the field must still be zero.
bool put(PackedPlayer& packed, Field field, int value) {
    const int stored = value + field.bias;
    if (stored < 0 || stored >= (1 << field.bits)) return false;
    packed |= static_cast<PackedPlayer>(stored) << field.shift;
    return true;
}

int get(PackedPlayer packed, Field field) {
    return static_cast<int>((packed >> field.shift) & ((1u << field.bits) - 1)) - field.bias;
}

bool isWhole(float value) { return static_cast<float>(static_cast<int>(value)) == value; }

}  // namespace

// Stops at the first value that does not fit, leaving `packed` half filled; use it only after
// true.
bool pack(const PlayerState& state, PackedPlayer& packed) {
    packed = 0;
    return put(packed, kWorldX, state.worldX) && put(packed, kScreenX, state.screenX) &&
           put(packed, kY, state.y) && put(packed, kVelocityY, state.velocityY) &&
           put(packed, kJumpCount, state.jumpCount) && put(packed, kJumpAge, state.jumpAge) &&
           put(packed, kClockPhase, state.clockPhase) &&
           put(packed, kNoJumpSinceLanding, state.noJumpSinceLanding ? 1 : 0);
}

PlayerState unpack(PackedPlayer packed) {
    PlayerState state;
    state.worldX = get(packed, kWorldX);
    state.screenX = get(packed, kScreenX);
    state.y = get(packed, kY);
    state.velocityY = get(packed, kVelocityY);
    state.jumpCount = get(packed, kJumpCount);
    state.jumpAge = get(packed, kJumpAge);
    state.clockPhase = get(packed, kClockPhase);
    state.noJumpSinceLanding = get(packed, kNoJumpSinceLanding) != 0;
    return state;
}

int packedWorldX(PackedPlayer packed) { return get(packed, kWorldX); }
int packedY(PackedPlayer packed) { return get(packed, kY); }
int packedVelocityY(PackedPlayer packed) { return get(packed, kVelocityY); }
int packedJumpCount(PackedPlayer packed) { return get(packed, kJumpCount); }
int packedJumpAge(PackedPlayer packed) { return get(packed, kJumpAge); }
PackedPlayer withoutJumpAge(PackedPlayer packed) {
    const auto mask = [](Field field) {
        return ((PackedPlayer{1} << field.bits) - 1) << field.shift;
    };
    // Both fields have bias 0, so the result unpacks as a jump of age 0: good as a key for
    // grouping, not as a state to play on.
    return packed & ~(mask(kJumpAge) | mask(kNoJumpSinceLanding));
}

// On false `state` is left untouched.
bool capture(const Player& player, std::int64_t now, int clockPhase, PlayerState& state) {
    if (!isWhole(player.screenX) || !isWhole(player.y)) return false;
    state.worldX = player.worldX;
    state.screenX = static_cast<int>(player.screenX);
    state.y = static_cast<int>(player.y);
    state.velocityY = player.velocityY;
    state.jumpCount = player.jumpCount;
    state.noJumpSinceLanding = player.lastJumpTime == 0;
    state.jumpAge =
        state.noJumpSinceLanding
            ? kJumpRepeatMs
            : static_cast<int>(std::min<std::int64_t>(now - player.lastJumpTime, kJumpRepeatMs));
    state.clockPhase = clockPhase;
    return true;
}

void restore(const PlayerState& state, std::int64_t now, const Player& shape, Player& player) {
    player = shape;
    player.worldX = state.worldX;
    player.screenX = static_cast<float>(state.screenX);
    player.y = static_cast<float>(state.y);
    player.velocityY = state.velocityY;
    player.jumpCount = state.jumpCount;
    // With `now` 5000 and an age of 120 the jump is put at 4880, so the frame sees the same age at
    // any clock reading.
    player.lastJumpTime = state.noJumpSinceLanding ? 0 : static_cast<int>(now - state.jumpAge);
    player.cleared = 0;
    // Starts from zero, so the count after the frame holds that frame's deaths alone.
    player.deaths = 0;
}

}  // namespace solve
