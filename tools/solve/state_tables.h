// Hash tables over search states (open addressing, linear probing): the set
// of every state kept so far, and the states of the frame being built.
#pragma once

#include <cstdint>
#include <vector>

#include "solve/hash_mix.h"
#include "solve/map_sets.h"
#include "solve/search_state.h"

namespace solve {

struct StateKey {
    PackedPlayer player;
    MapId map;
};

inline bool operator==(const StateKey& a, const StateKey& b) {
    return a.player == b.player && a.map == b.map;
}

inline std::uint64_t hashOf(const StateKey& key) {
    return mixBits(key.player ^ (static_cast<std::uint64_t>(key.map) << 51) ^
                   (static_cast<std::uint64_t>(key.map) >> 13));
}

// States seen, in 12 bytes a slot; an empty slot has map kNoMap. Filled to
// at most three quarters, since it is by far the largest table.
struct StateSet {
    struct [[gnu::packed]] Slot {
        PackedPlayer player;
        MapId map;
    };
    std::vector<Slot> slots;
    std::size_t used = 0;
};

bool contains(const StateSet& set, const StateKey& key);
// Starts loading the slot `key` hashes to, for a lookup soon after.
void prefetch(const StateSet& set, const StateKey& key);
void insert(StateSet& set, const StateKey& key);
// True when one more insert would make the table double its slots.
bool isFull(const StateSet& set);
// The bytes the table holds, and the bytes it would hold after doubling.
std::size_t stateSetBytes(const StateSet& set);
std::size_t grownStateSetBytes(const StateSet& set);
void clearStateSet(StateSet& set);

// States of one frame, each with the index of its candidate record.
struct StateIndex {
    struct Slot {
        PackedPlayer player;
        MapId map;
        std::uint32_t index;  // kNoIndex when empty
    };
    std::vector<Slot> slots;
    std::size_t used = 0;
};
inline constexpr std::uint32_t kNoIndex = 0xffffffffu;

// The index stored for `key`, or a fresh slot for it with index kNoIndex,
// to be filled by the caller.
std::uint32_t& findOrAdd(StateIndex& table, const StateKey& key);
void clearStateIndex(StateIndex& table);
std::size_t stateIndexBytes(const StateIndex& table);

}  // namespace solve
