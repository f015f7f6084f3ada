/*
 * Keeps search states in two open-addressed tables that share their probing and refilling code
 * through templates. A key hashes to a first slot, and a collision moves on one slot at a time,
 * wrapping at the end. Lookups stop at an empty slot, so both tables grow before they fill up, and
 * single keys are never removed, only whole tables cleared.
 */
#include "solve/state_tables.h"

#include <algorithm>

namespace solve {
namespace {

// Must be a power of two: doubling keeps it one, and the slot masks below rely on that in place of
// a modulo.
constexpr std::size_t kFirstSize = std::size_t{1} << 12;

template <typename Table>
std::size_t firstSlot(const Table& table, const StateKey& key) {
    return hashOf(key) & (table.slots.size() - 1);
}

template <typename Table>
std::size_t nextSlot(const Table& table, std::size_t slot) {
    return (slot + 1) & (table.slots.size() - 1);
}

// A key whose map is kNoMap can't be stored, as its slot would still read as empty.
bool isEmpty(const StateSet::Slot& slot) { return slot.map == kNoMap; }
bool isEmpty(const StateIndex::Slot& slot) { return slot.index == kNoIndex; }

// Puts every filled slot of `old` into `table`, which has room for them.
template <typename Table>
void refill(Table& table, const decltype(Table::slots)& old) {
    for (const auto& slot : old) {
        if (isEmpty(slot)) continue;
        // The old keys are all distinct, so the first empty slot will do without comparing keys.
        std::size_t at = firstSlot(table, StateKey{slot.player, slot.map});
        while (!isEmpty(table.slots[at])) at = nextSlot(table, at);
        table.slots[at] = slot;
    }
}

}  // namespace

bool contains(const StateSet& set, const StateKey& key) {
    if (set.slots.empty()) return false;
    for (std::size_t at = firstSlot(set, key);; at = nextSlot(set, at)) {
        const StateSet::Slot& slot = set.slots[at];
        if (isEmpty(slot)) return false;
        if (slot.player == key.player && slot.map == key.map) return true;
    }
}

void prefetch(const StateSet& set, const StateKey& key) {
    if (!set.slots.empty()) __builtin_prefetch(&set.slots[firstSlot(set, key)]);
}

// With 4096 slots, 3072 keys fit and the next insert doubles; with no slots it is true, so the
// first insert allocates.
bool isFull(const StateSet& set) { return (set.used + 1) * 4 > set.slots.size() * 3; }

void insert(StateSet& set, const StateKey& key) {
    // Checked before the lookup, so even a key already present can trigger the doubling.
    if (isFull(set)) {
        std::vector<StateSet::Slot> old = std::move(set.slots);
        set.slots.assign(old.empty() ? kFirstSize : old.size() * 2, StateSet::Slot{0, kNoMap});
        refill(set, old);
    }
    std::size_t at = firstSlot(set, key);
    for (;; at = nextSlot(set, at)) {
        StateSet::Slot& slot = set.slots[at];
        if (isEmpty(slot)) break;
        if (slot.player == key.player && slot.map == key.map) return;
    }
    set.slots[at] = StateSet::Slot{key.player, key.map};
    ++set.used;
}

std::size_t stateSetBytes(const StateSet& set) {
    return set.slots.capacity() * sizeof(StateSet::Slot);
}

std::size_t grownStateSetBytes(const StateSet& set) {
    return std::max(set.slots.size() * 2, kFirstSize) * sizeof(StateSet::Slot);
}

void clearStateSet(StateSet& set) {
    // Swapping with a temporary frees the memory, which clear() would not.
    std::vector<StateSet::Slot>().swap(set.slots);
    set.used = 0;
}

// The reference lasts only until the next call, which may move the slots. Until the caller sets
// the index, the slot counts as used but still reads as empty, so another key could take it.
std::uint32_t& findOrAdd(StateIndex& table, const StateKey& key) {
    if ((table.used + 1) * 2 > table.slots.size()) {
        std::vector<StateIndex::Slot> old = std::move(table.slots);
        table.slots.assign(old.empty() ? kFirstSize : old.size() * 2,
                           StateIndex::Slot{0, 0, kNoIndex});
        refill(table, old);
    }
    std::size_t at = firstSlot(table, key);
    for (;; at = nextSlot(table, at)) {
        StateIndex::Slot& slot = table.slots[at];
        if (isEmpty(slot)) break;
        if (slot.player == key.player && slot.map == key.map) return slot.index;
    }
    ++table.used;
    table.slots[at].player = key.player;
    table.slots[at].map = key.map;
    return table.slots[at].index;
}

void clearStateIndex(StateIndex& table) {
    // Keeps the allocation for reuse, so stateIndexBytes does not drop.
    std::fill(table.slots.begin(), table.slots.end(), StateIndex::Slot{0, 0, kNoIndex});
    table.used = 0;
}

std::size_t stateIndexBytes(const StateIndex& table) {
    return table.slots.capacity() * sizeof(StateIndex::Slot);
}

}  // namespace solve
