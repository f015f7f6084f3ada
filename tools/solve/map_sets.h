// The maps a search's states play on, each the loaded stage with a set of
// cells changed by the blocks struck on the way. A set is kept as a chain
// of changes in the order of their cell index, and chains share their
// common starts, so that a set one change larger costs one link and two
// equal sets always get the same id, however they came about.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/stage_map.h"

namespace solve {

using MapId = std::uint32_t;
inline constexpr MapId kLoadedMap = 0;  // no cell changed

struct CellChange {
    int index;  // cellIndex
    std::int32_t code;
};

struct MapSets {
    // One link per chain end: its cell and code, and the chain before it.
    struct Link {
        MapId before;
        std::uint32_t change;  // index << 8 | code
        std::uint32_t length;  // changes in the chain up to and including this one
    };
    StageMap loaded{};
    std::vector<Link> links;    // links[0] stands for the empty set
    std::vector<MapId> lookup;  // open addressing over (before, change); 0 is empty
    std::size_t lookupUsed = 0;
    std::vector<std::uint32_t> scratch;  // a chain's end, taken apart to insert a change
};

// An empty collection over `loaded`.
void startMapSets(MapSets& sets, const StageMap& loaded);

// The set `base` with `changes` made (a change back to the loaded code
// removes the cell from the set). False when a code cannot be stored.
bool withChanges(MapSets& sets, MapId base, const CellChange* changes, int count, MapId& result);

// The code of the cell `index` on the map of the set `map`.
std::int32_t codeIn(const MapSets& sets, MapId map, int index);

// Changes the live map from the set `from` to the set `to`, touching only
// the cells in which the two differ.
void switchLiveMap(const MapSets& sets, MapId from, MapId to);

// Sets kept, the empty one included.
std::size_t mapSetCount(const MapSets& sets);
// Bytes held.
std::size_t mapSetBytes(const MapSets& sets);

// Keeps only the sets in `used` and the chains they need, renumbered in
// their old order. Returns each old id's new id, kNoMap for a set dropped.
inline constexpr MapId kNoMap = 0xffffffffu;
std::vector<MapId> compactMapSets(MapSets& sets, const std::vector<MapId>& used);

}  // namespace solve
