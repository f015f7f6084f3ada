/*
 * Keeps sets of changed cells as chains of links in one vector, with a hash table that finds a
 * link by its predecessor and change. withChanges() cuts the base chain, merges the changes in and
 * rebuilds it through extend(), which reuses a link that exists; codeIn() and switchLiveMap() walk
 * the links back towards id 0. startMapSets() has to run first, because the table must have slots
 * and link 0 must exist. compactMapSets() renumbers, so older ids must be translated through its
 * result.
 */
#include "solve/map_sets.h"

#include <algorithm>

#include "solve/hash_mix.h"

namespace solve {
namespace {

// A power of two, and only ever doubled, because slots are found by masking with size - 1.
constexpr std::size_t kFirstLookupSize = std::size_t{1} << 12;

int changedIndex(std::uint32_t change) { return static_cast<int>(change >> 8); }
std::int32_t changedCode(std::uint32_t change) { return static_cast<std::int32_t>(change & 0xff); }

std::size_t slotOf(const MapSets& sets, MapId before, std::uint32_t change) {
    return mixBits(static_cast<std::uint64_t>(before) << 32 | change) & (sets.lookup.size() - 1);
}

// Linear probing with no test for equality: `id` must not be in the table yet, and a slot must be
// free or the loop would not end.
void place(MapSets& sets, MapId id) {
    const MapSets::Link& link = sets.links[id];
    std::size_t slot = slotOf(sets, link.before, link.change);
    while (sets.lookup[slot] != 0) slot = (slot + 1) & (sets.lookup.size() - 1);
    sets.lookup[slot] = id;
}

void rebuildLookup(MapSets& sets, std::size_t size) {
    sets.lookup.assign(size, 0);
    // Id 0 marks an empty slot, so the empty set itself is never entered.
    for (MapId id = 1; id < sets.links.size(); ++id) place(sets, id);
    sets.lookupUsed = sets.links.size() - 1;
}

// The set `before` with one more change, whose cell comes after all of
// its cells.
MapId extend(MapSets& sets, MapId before, std::uint32_t change) {
    // Keeps the table at most half full: with 4096 slots the 2049th link doubles it. This must
    // come before slotOf(), whose mask depends on the size.
    if ((sets.lookupUsed + 1) * 2 > sets.lookup.size()) rebuildLookup(sets, sets.lookup.size() * 2);
    std::size_t slot = slotOf(sets, before, change);
    for (;;) {
        const MapId id = sets.lookup[slot];
        if (id == 0) break;
        if (sets.links[id].before == before && sets.links[id].change == change) return id;
        slot = (slot + 1) & (sets.lookup.size() - 1);
    }
    const auto id = static_cast<MapId>(sets.links.size());
    sets.links.push_back({before, change, sets.links[before].length + 1});
    sets.lookup[slot] = id;
    ++sets.lookupUsed;
    return id;
}

}  // namespace

void startMapSets(MapSets& sets, const StageMap& loaded) {
    sets.loaded = loaded;
    sets.links.assign(1, MapSets::Link{0, 0, 0});
    sets.lookup.assign(kFirstLookupSize, 0);
    sets.lookupUsed = 0;
}

bool withChanges(MapSets& sets, MapId base, const CellChange* changes, int count, MapId& result) {
    int lowest = kStageCells;
    for (int change = 0; change < count; ++change) lowest = std::min(lowest, changes[change].index);
    // Take the chain apart back to the first cell that comes before every
    // change, merge the changes in, and put the rest back in cell order.
    std::vector<std::uint32_t>& rest = sets.scratch;
    rest.clear();
    MapId at = base;
    // Cells equal to `lowest` come off too, since their codes may be replaced. With no changes,
    // `lowest` is kStageCells and the base chain stays whole.
    while (at != kLoadedMap && changedIndex(sets.links[at].change) >= lowest) {
        rest.push_back(sets.links[at].change);
        at = sets.links[at].before;
    }
    for (int change = 0; change < count; ++change) {
        const CellChange made = changes[change];
        // Leaves one entry per cell, so of two changes to the same cell the later wins.
        std::erase_if(rest, [&](std::uint32_t kept) { return changedIndex(kept) == made.index; });
        // Tested before the range, so going back to a loaded code works even if that code would
        // not fit in 8 bits.
        if (made.code == sets.loaded[made.index]) continue;
        // Nothing has been linked yet, so a refusal leaves the sets and `result` as they were.
        if (made.code < 0 || made.code > 0xff) return false;
        rest.push_back(static_cast<std::uint32_t>(made.index) << 8 |
                       static_cast<std::uint32_t>(made.code));
    }
    // The index sits in the high bits, so plain integer order is cell order: cell 4 with code 255
    // is 1279, cell 5 with code 2 is 1282.
    std::sort(rest.begin(), rest.end());
    for (std::uint32_t change : rest) at = extend(sets, at, change);
    result = at;
    return true;
}

std::int32_t codeIn(const MapSets& sets, MapId map, int index) {
    // The chain runs from the highest cell index down.
    for (MapId at = map; at != kLoadedMap; at = sets.links[at].before) {
        const int changed = changedIndex(sets.links[at].change);
        if (changed == index) return changedCode(sets.links[at].change);
        if (changed < index) break;
    }
    return sets.loaded[index];
}

void switchLiveMap(const MapSets& sets, MapId from, MapId to) {
    if (from == to) return;
    // The longest chain the two share.
    MapId left = from;
    MapId right = to;
    while (sets.links[left].length > sets.links[right].length) left = sets.links[left].before;
    while (sets.links[right].length > sets.links[left].length) right = sets.links[right].before;
    // Both chains are now equally long, so stepping together brings them to the same id, at the
    // latest kLoadedMap.
    while (left != right) {
        left = sets.links[left].before;
        right = sets.links[right].before;
    }
    const MapId shared = left;
    // Undo first: the same cell may be changed on both sides.
    for (MapId at = from; at != shared; at = sets.links[at].before) {
        const int index = changedIndex(sets.links[at].change);
        writeCellAt(index, sets.loaded[index]);
    }
    for (MapId at = to; at != shared; at = sets.links[at].before) {
        writeCellAt(changedIndex(sets.links[at].change), changedCode(sets.links[at].change));
    }
}

std::size_t mapSetCount(const MapSets& sets) { return sets.links.size(); }

std::size_t mapSetBytes(const MapSets& sets) {
    return sets.links.capacity() * sizeof(MapSets::Link) + sets.lookup.capacity() * sizeof(MapId) +
           sets.scratch.capacity() * sizeof(std::uint32_t);
}

std::vector<MapId> compactMapSets(MapSets& sets, const std::vector<MapId>& used) {
    std::vector<MapId> renumbered(sets.links.size(), kNoMap);
    renumbered[kLoadedMap] = kLoadedMap;
    for (MapId id : used) {
        // kNoMap means not reached yet. The walk stops at a link already marked, as everything
        // before that one is marked too; the loaded map is marked beforehand to end the first
        // walk.
        for (MapId at = id; renumbered[at] == kNoMap; at = sets.links[at].before) {
            renumbered[at] = 0;  // kept; numbered below
        }
    }
    // A link always comes after the chain it extends, so numbering in the
    // old order keeps that, and the order of the sets kept.
    MapId next = 1;
    for (MapId id = 1; id < sets.links.size(); ++id) {
        if (renumbered[id] == kNoMap) continue;
        const MapSets::Link link = sets.links[id];
        renumbered[id] = next;
        // Written in place: `next` never passes `id`, so no unread link is lost, and link.before
        // already has its final number. If 3 extends 1 and only 3 is used, 1 stays 1 and 3 becomes
        // 2.
        sets.links[next++] = {renumbered[link.before], link.change, link.length};
    }
    sets.links.resize(next);
    sets.links.shrink_to_fit();
    std::size_t size = kFirstLookupSize;
    while (size < sets.links.size() * 2) size *= 2;
    // Swapping with an empty vector gives the old table's memory back, which assign() alone would
    // keep.
    std::vector<MapId>().swap(sets.lookup);
    rebuildLookup(sets, size);
    return renumbered;
}

}  // namespace solve
