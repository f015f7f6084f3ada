// The search: breadth first, one play frame at a time. Each state kept at
// one frame is played on with every input through the game's own step, the
// states reached become the next frame's candidates, and the beam keeps the
// furthest along of them. Memory and time are bounded (SolveOptions).
#include "solve/solver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "game/game.h"
#include "game/play_step.h"
#include "platform/platform.h"
#include "player/contact.h"
#include "sim/program_start.h"
#include "solve/heap_release.h"
#include "solve/lower_bound.h"
#include "solve/map_sets.h"
#include "solve/search_state.h"
#include "solve/state_tables.h"
#include "stage/stage_map.h"

namespace solve {
namespace {

constexpr std::uint32_t kNoStep = 0xffffffffu;

// How a kept state was reached: the state it came from and the input held.
struct PathStep {
    std::uint32_t parent;
    std::uint16_t deaths;  // along the path, saturated
    std::uint8_t input;    // index into kFrameInputs
};

// A state reached by the frame being built, not yet kept.
struct Candidate {
    StateKey key;
    std::uint32_t parent;
    std::uint16_t deaths;
    std::uint8_t input;
};

// A state kept at the last frame, to be played on.
struct KeptState {
    StateKey key;
    std::uint32_t step;
};

struct Goal {
    bool found = false;
    int frame = 0;  // the clearing frame
    std::uint32_t parent = kNoStep;
    int input = 0;
    int deaths = 0;
};

struct Search {
    const SolveOptions& options;
    std::size_t beam;        // 0 keeps every state
    std::size_t widestBeam;  // the most the budget may widen it to again, 0 no limit
    std::size_t budgetBytes;
    std::int64_t budgetTrials;  // frames this search may simulate, by the budget
    std::chrono::steady_clock::time_point wallDeadline;
    MapSets maps{};
    MapId liveMap = kLoadedMap;  // the set currentMap holds between trials
    Player shape{};              // the fields of Player no state changes
    StateSet seen{};             // every state kept at an earlier frame, unless forgotten
    StateIndex frameStates{};    // the candidates of the frame being built
    std::vector<Candidate> candidates{};
    std::vector<PathStep> steps{};
    std::vector<KeptState> frontier{};
    std::size_t mostMapGrowth = 0;  // most bytes one frame added to the map sets
    Goal goal{};
    SearchStats stats{};
    ClearBound bound{};
    // The least frame plus lower bound of a state the beam left out: no
    // clear through a left-out state comes sooner.
    int leastDroppedBound = INT_MAX;
};

// Any memory the process needs beside the search's tables.
constexpr std::size_t kProcessReserveBytes = std::size_t{32} << 20;
// The time the replay and the writing of a clear may take after the search.
constexpr double kAnswerReserveSeconds = 1.0;

// True once the search has simulated the frames its budget allows, or, as a
// last resort on a machine too busy to give it any time, the wall time
// allowed it has passed.
bool timeIsUp(Search& search) {
    if (search.stats.trials >= search.budgetTrials) return true;
    if (std::chrono::steady_clock::now() <= search.wallDeadline) return false;
    search.stats.wallStopped = true;
    return true;
}

[[noreturn]] void failUnstorable(const char* what) {
    std::fprintf(stderr, "pyoko-solve: %s\n", what);
    std::exit(3);
}

// The set the trial's frame left in currentMap, which is then put back as
// it was in the set `from`.
MapId takeStruckCells(Search& search, MapId from, const StruckCells& struck) {
    CellChange changes[2];
    for (int cell = 0; cell < struck.count; ++cell) {
        const int index = struck.index[cell];
        changes[cell] = {index, readCellAt(index)};
        writeCellAt(index, codeIn(search.maps, from, index));
    }
    MapId map = from;
    if (!withChanges(search.maps, from, changes, struck.count, map)) {
        failUnstorable("a struck cell's code cannot be stored");
    }
    return map;
}

PackedPlayer packOutcome(const Player& player, int now, int clockPhase) {
    PlayerState state;
    PackedPlayer packed = 0;
    if (!capture(player, now, clockPhase, state) || !pack(state, packed)) {
        std::fprintf(stderr,
                     "pyoko-solve: a state does not fit the packed form: worldX %d screenX %g y %g "
                     "velocityY %d jumpCount %d\n",
                     player.worldX, static_cast<double>(player.screenX),
                     static_cast<double>(player.y), player.velocityY, player.jumpCount);
        std::exit(3);
    }
    return packed;
}

// Records the outcome of one trial: a clear, or a candidate for the next
// frame, one per state, reached with the fewest deaths. `now` is the clock
// once the trial's frame and its pauses are over.
void keepOutcome(Search& search, const Player& player, MapId map, int now, int clockPhase,
                 std::uint32_t parent, int parentDeaths, int input, int frame) {
    const int deaths = parentDeaths + player.deaths;
    if (player.cleared == 1) {
        // Space held in the clearing pass sends the loop back to play, so the
        // title never records that clear.
        if (kFrameInputs[input] & headless::HeldSpace) {
            if (search.stats.firstClearHoldingSpace == 0)
                search.stats.firstClearHoldingSpace = frame;
            return;
        }
        if (!search.goal.found || deaths < search.goal.deaths)
            search.goal = Goal{true, frame, parent, input, deaths};
        return;
    }
    const int knownClear = search.options.knownClear;
    if (knownClear > 0 && frame + boundAt(search.bound, player.worldX) >= knownClear) {
        ++search.stats.pruned;
        return;
    }
    const StateKey key{packOutcome(player, now, clockPhase), map};
    // One candidate for the states that differ only in their jump age: the
    // oldest jump, which can do all the others can.
    std::uint32_t& slot = findOrAdd(search.frameStates, StateKey{withoutJumpAge(key.player), map});
    const auto storedDeaths = static_cast<std::uint16_t>(std::min(deaths, 0xffff));
    const Candidate candidate{key, parent, storedDeaths, static_cast<std::uint8_t>(input)};
    if (slot == kNoIndex) {
        slot = static_cast<std::uint32_t>(search.candidates.size());
        search.candidates.push_back(candidate);
        return;
    }
    const Candidate& held = search.candidates[slot];
    const int age = packedJumpAge(key.player);
    const int heldAge = packedJumpAge(held.key.player);
    if (age > heldAge || (age == heldAge && storedDeaths < held.deaths)) {
        search.candidates[slot] = candidate;
    }
}

constexpr int kBeamBands = 8;
constexpr int kBeamBandHeight = 64;

int beamBand(const Candidate& candidate) {
    return std::clamp(packedY(candidate.key.player) / kBeamBandHeight, 0, kBeamBands - 1);
}

// With a beam, keeps only the furthest along in each band of heights, so
// that a route low in the stage is not crowded out by one above it. Among
// equals, fewer deaths first, then the states with the most moves still
// open: fewer jumps spent, the older jump, the faster rise. The beam's edge
// mostly falls among states of one worldX, where this choice decides which
// routes go on.
void applyBeam(Search& search, int frame) {
    std::vector<Candidate>& candidates = search.candidates;
    if (search.beam == 0 || candidates.size() <= search.beam) return;
    const auto ahead = [](const Candidate& a, const Candidate& b) {
        const int aBand = beamBand(a);
        const int bBand = beamBand(b);
        if (aBand != bBand) return aBand < bBand;
        const PackedPlayer pa = a.key.player;
        const PackedPlayer pb = b.key.player;
        const int ax = packedWorldX(pa);
        const int bx = packedWorldX(pb);
        if (ax != bx) return ax > bx;
        if (a.deaths != b.deaths) return a.deaths < b.deaths;
        if (packedJumpCount(pa) != packedJumpCount(pb))
            return packedJumpCount(pa) < packedJumpCount(pb);
        if (packedJumpAge(pa) != packedJumpAge(pb)) return packedJumpAge(pa) > packedJumpAge(pb);
        if (packedVelocityY(pa) != packedVelocityY(pb))
            return packedVelocityY(pa) < packedVelocityY(pb);
        if (pa != pb) return pa < pb;
        return a.key.map < b.key.map;
    };
    std::sort(candidates.begin(), candidates.end(), ahead);
    const std::size_t perBand = std::max<std::size_t>(1, search.beam / kBeamBands);
    std::size_t kept = 0;
    int band = -1;
    std::size_t inBand = 0;
    for (const Candidate& candidate : candidates) {
        if (beamBand(candidate) != band) {
            band = beamBand(candidate);
            inBand = 0;
        }
        if (inBand++ < perBand) {
            candidates[kept++] = candidate;
        } else {
            const int bound = frame + boundAt(search.bound, packedWorldX(candidate.key.player));
            search.leastDroppedBound = std::min(search.leastDroppedBound, bound);
        }
    }
    search.stats.dropped += static_cast<std::int64_t>(candidates.size() - kept);
    candidates.resize(kept);
}

// The seen states are far too many for the cache, so most lookups wait on
// memory; asking for the slot of a candidate this far ahead lets the memory
// work while the one at hand is compared.
constexpr std::size_t kPrefetchAhead = 8;

// Leaves out the candidates kept at an earlier frame: a state kept at an
// earlier frame of the same clock phase has the same future, only later.
void leaveOutSeen(Search& search) {
    std::vector<Candidate>& candidates = search.candidates;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < candidates.size(); ++at) {
        if (at + kPrefetchAhead < candidates.size()) {
            prefetch(search.seen, candidates[at + kPrefetchAhead].key);
        }
        if (!contains(search.seen, candidates[at].key)) candidates[kept++] = candidates[at];
    }
    candidates.resize(kept);
}

// The candidates the beam keeps become the frontier of frame `frame`.
void keepFrame(Search& search, int frame) {
    leaveOutSeen(search);
    applyBeam(search, frame);
    search.frontier.clear();
    const std::vector<Candidate>& candidates = search.candidates;
    for (std::size_t at = 0; at < candidates.size(); ++at) {
        if (at + kPrefetchAhead < candidates.size()) {
            prefetch(search.seen, candidates[at + kPrefetchAhead].key);
        }
        const Candidate& candidate = candidates[at];
        const auto step = static_cast<std::uint32_t>(search.steps.size());
        search.steps.push_back({candidate.parent, candidate.deaths, candidate.input});
        insert(search.seen, candidate.key);
        search.frontier.push_back({candidate.key, step});
    }
    search.candidates.clear();
    clearStateIndex(search.frameStates);

    SearchStats& stats = search.stats;
    stats.states += static_cast<std::int64_t>(search.frontier.size());
    const auto width = static_cast<std::int64_t>(search.frontier.size());
    if (width > stats.widestFrame) {
        stats.widestFrame = width;
        stats.widestFrameNumber = frame;
    }
    for (const KeptState& state : search.frontier) {
        // The chick is a tile wide: the column its right edge is in is the
        // furthest it has been, the one a wall or a spike it stops at is
        // next to.
        const int column = (packedWorldX(state.key.player) + kTileSize - 1) / kTileSize;
        if (column > stats.furthestColumn) {
            stats.furthestColumn = column;
            stats.furthestFrame = frame;
        }
    }
}

// Plays every frontier state on with every input for the frame after
// `presents` presents. False when the time ran out in the middle.
bool expandFrame(Search& search, std::int64_t presents, int frame) {
    const int clockPhase = static_cast<int>((presents + 1) % 3);
    // Those on one map one after the other, so that the live map changes
    // as little as it can; within a map in the order kept (steps number
    // them so), sorted in place, since a stable sort's buffer is memory the
    // bound does not count.
    std::sort(search.frontier.begin(), search.frontier.end(),
              [](const KeptState& a, const KeptState& b) {
                  return a.key.map != b.key.map ? a.key.map < b.key.map : a.step < b.step;
              });
    const std::size_t mapBytesBefore = mapSetBytes(search.maps);
    Player player{};
    std::size_t done = 0;
    for (const KeptState& state : search.frontier) {
        if (++done % 1024 == 0 && timeIsUp(search)) return false;
        switchLiveMap(search.maps, search.liveMap, state.key.map);
        search.liveMap = state.key.map;
        headless::clearRecords();
        const PlayerState start = unpack(state.key.player);
        const int deaths = search.steps[state.step].deaths;
        for (int input = 0; input < kFrameInputCount; ++input) {
            // The state was made by the frame that ran with `presents`
            // presents; this one starts with the next. Waits are left out of
            // the clock, as ages count them and nothing else reads it.
            headless::setClock(presents, kSearchClockLeadMs);
            restore(start, platform::clockMs(), search.shape, player);
            headless::setClock(presents + 1, kSearchClockLeadMs);
            const FrameCommand command{kFrameInputs[input], platform::clockMs()};
            const StepOutcome step = playStep(player, command);
            const StruckCells& struck = step.struck;
            const MapId map =
                struck.count == 0 ? state.key.map : takeStruckCells(search, state.key.map, struck);
            ++search.stats.trials;
            keepOutcome(search, player, map, command.clockMs + step.pauseMs, clockPhase, state.step,
                        deaths, input, frame);
        }
    }
    const std::size_t mapBytesAfter = mapSetBytes(search.maps);
    if (mapBytesAfter > mapBytesBefore) {
        search.mostMapGrowth = std::max(search.mostMapGrowth, mapBytesAfter - mapBytesBefore);
    }
    return true;
}

// What one trial may need in the frame's own tables: its candidate, twice
// over while the vector grows, and its share of an index at least a quarter
// full, one and a half times over while it grows.
constexpr std::size_t kFrameBytesPerTrial = 2 * sizeof(Candidate) + 6 * sizeof(StateIndex::Slot);

// The states the beam will keep of this frame's candidates.
std::size_t keptWidth(const Search& search) {
    const std::size_t reached = search.candidates.size();
    return search.beam == 0 ? reached : std::min(reached, search.beam);
}

// The most the tables may hold from keeping this frame's candidates to the
// end of the next frame: what they hold now, what a vector or table that
// has to grow allocates while the old one still stands, and the next
// frame's own tables.
std::size_t bytesThroughNextFrame(const Search& search) {
    const std::size_t width = keptWidth(search);
    std::size_t bytes = search.steps.capacity() * sizeof(PathStep) + stateSetBytes(search.seen) +
                        mapSetBytes(search.maps) + 2 * search.mostMapGrowth;
    if (search.steps.size() + width > search.steps.capacity()) {
        bytes +=
            std::max(search.steps.capacity() * 2, search.steps.size() + width) * sizeof(PathStep);
    }
    if ((search.seen.used + width) * 4 > search.seen.slots.size() * 3) {
        bytes += grownStateSetBytes(search.seen);
    }
    const std::size_t frameTables =
        stateIndexBytes(search.frameStates) + search.candidates.capacity() * sizeof(Candidate);
    bytes += std::max(frameTables, width * kFrameInputCount * kFrameBytesPerTrial);
    bytes += std::max(search.frontier.capacity(), width) * sizeof(KeptState);
    return bytes;
}

// Keeps the steps that lead to a candidate and no others, renumbered in
// their old order.
void compactSteps(Search& search) {
    std::vector<std::uint32_t> renumbered(search.steps.size(), kNoStep);
    constexpr std::uint32_t kKept = kNoStep - 1;
    for (const Candidate& candidate : search.candidates) {
        for (std::uint32_t at = candidate.parent; at != kNoStep && renumbered[at] == kNoStep;
             at = search.steps[at].parent) {
            renumbered[at] = kKept;
        }
    }
    // A step always comes after its parent.
    std::uint32_t next = 0;
    for (std::uint32_t at = 0; at < search.steps.size(); ++at) {
        if (renumbered[at] == kNoStep) continue;
        PathStep step = search.steps[at];
        if (step.parent != kNoStep) step.parent = renumbered[step.parent];
        renumbered[at] = next;
        search.steps[next++] = step;
    }
    search.steps.resize(next);
    search.steps.shrink_to_fit();
    for (Candidate& candidate : search.candidates) {
        if (candidate.parent != kNoStep) candidate.parent = renumbered[candidate.parent];
    }
}

// Keeps the map sets the candidates use; the seen states must have been
// forgotten, since their sets would lose their ids.
void compactMaps(Search& search) {
    std::vector<MapId> used;
    used.reserve(search.candidates.size() + 1);
    used.push_back(search.liveMap);
    for (const Candidate& candidate : search.candidates) used.push_back(candidate.key.map);
    const std::vector<MapId> renumbered = compactMapSets(search.maps, used);
    search.liveMap = renumbered[search.liveMap];
    for (Candidate& candidate : search.candidates) {
        candidate.key.map = renumbered[candidate.key.map];
    }
}

// What a compaction needs besides the tables: a new number for each step
// and each map set, the map set of each candidate, and the copies that
// shrink the steps and the map sets while the old ones still stand.
std::size_t compactionBytes(const Search& search) {
    return (search.steps.size() + mapSetCount(search.maps)) * sizeof(std::uint32_t) +
           (search.candidates.size() + 1) * sizeof(MapId) + search.steps.size() * sizeof(PathStep) +
           mapSetBytes(search.maps);
}

bool fitsMemory(const Search& search) {
    return bytesThroughNextFrame(search) + compactionBytes(search) <= search.budgetBytes;
}

// Before this frame's candidates are kept, brings what the search holds
// through the next frame (and a compaction then) within the memory bound,
// at the least cost to the search: first the paths no candidate continues
// go, which changes nothing found; then the states of earlier frames are
// forgotten (met again, they are played again) and with them the map sets
// only they used; last the beam is narrowed.
void keepWithinMemory(Search& search, int frame) {
    if (!fitsMemory(search)) {
        ++search.stats.compactions;
        compactSteps(search);
    }
    if (!fitsMemory(search)) {
        ++search.stats.forgettings;
        clearStateSet(search.seen);
        compactMaps(search);
    }
    while (!fitsMemory(search) && keptWidth(search) > 1) {
        search.beam = keptWidth(search) / 2;
        search.widestBeam = search.beam;
        search.stats.memoryNarrowedBeam = static_cast<long>(search.beam);
        if (search.stats.memoryNarrowedAtFrame == 0) search.stats.memoryNarrowedAtFrame = frame;
    }
    const auto planned =
        static_cast<std::int64_t>(bytesThroughNextFrame(search) + compactionBytes(search));
    search.stats.plannedBytes = std::max(search.stats.plannedBytes, planned);
}

// The beam narrows when the frames still to simulate at its width pass this
// share of what the budget has left, and widens again (up to --beam) when
// twice the width would stay under the lower share.
constexpr double kNarrowShare = 0.9;
constexpr double kWidenShare = 0.6;

// A guess at the frames a clear still needs, from how fast the search has
// moved right so far, at most those left to search.
double framesStillNeeded(const Search& search, int frame) {
    const double left = search.options.maxFrames - frame;
    const int furthestX = search.stats.furthestColumn * kTileSize;
    if (furthestX <= 0) return left;
    const double perFrame = static_cast<double>(furthestX) / frame;
    return std::min(left, (kGoalLineX - furthestX) / perFrame);
}

// Before this frame's candidates are kept, fits the beam to the budget: the
// frames a clear still seems to need, each simulating every input of every
// state kept, must fit the frames simulated the budget has left, so that a
// narrower search answers in time rather than none. Counted in frames
// simulated, not seconds, the same search narrows alike on any machine.
void keepWithinBudget(Search& search, int frame) {
    const double trialsLeft = static_cast<double>(search.budgetTrials - search.stats.trials);
    const double trialsPerWidth = framesStillNeeded(search, frame) * kFrameInputCount;
    const auto needs = [&](std::size_t width) {
        return static_cast<double>(width) * trialsPerWidth;
    };
    const std::size_t widest =
        search.widestBeam == 0 ? search.candidates.size() : search.widestBeam;
    if (search.beam != 0 && search.beam < widest && keptWidth(search) == search.beam &&
        needs(2 * search.beam) < kWidenShare * trialsLeft) {
        search.beam = std::min(2 * search.beam, widest);
    }
    while (needs(keptWidth(search)) > kNarrowShare * trialsLeft && keptWidth(search) > 1) {
        search.beam = keptWidth(search) / 2;
        SearchStats& stats = search.stats;
        if (stats.timeNarrowedAtFrame == 0) stats.timeNarrowedAtFrame = frame;
        if (stats.timeNarrowestBeam == 0 ||
            static_cast<long>(search.beam) < stats.timeNarrowestBeam)
            stats.timeNarrowestBeam = static_cast<long>(search.beam);
    }
}

void noteFrame(const Search& search, int frame) {
    if (search.options.progress != nullptr) {
        std::fprintf(search.options.progress, "%d,%zu,%zu\n", frame, search.frontier.size(),
                     mapSetCount(search.maps));
    }
    if (search.options.onFrame) search.options.onFrame(frame, search.stats);
}

// The set of cells the first frame changed: that frame starts the stage,
// so it runs through the loop, not the step alone.
MapId takeFirstFrameCells(Search& search) {
    std::vector<CellChange> changes;
    for (int index = 0; index < kStageCells; ++index) {
        if (readCellAt(index) == search.maps.loaded[index]) continue;
        changes.push_back({index, readCellAt(index)});
        writeCellAt(index, search.maps.loaded[index]);
    }
    MapId map = kLoadedMap;
    for (const CellChange& change : changes) {
        if (!withChanges(search.maps, map, &change, 1, map)) {
            failUnstorable("a struck cell's code cannot be stored");
        }
    }
    return map;
}

}  // namespace

void resetSearchProcess(std::int64_t clockStart) {
    sim::resetToProgramStart(clockStart);
    headless::setRecordDrawing(false);
}

namespace {

// No clear takes fewer frames than this, by what the search left out and
// what it found (see SolveResult::lowerBound).
int lowerBoundOf(const Search& search, SearchEnd end, int frame) {
    int least = search.leastDroppedBound;
    if (search.goal.found) least = std::min(least, search.goal.frame);
    if (search.options.knownClear > 0) least = std::min(least, search.options.knownClear);
    // Stopped early, every clear not found yet passes a state kept at the
    // last frame.
    if (!search.goal.found && end != SearchEnd::NoStateLeft) {
        for (const KeptState& state : search.frontier) {
            least = std::min(least, frame + boundAt(search.bound, packedWorldX(state.key.player)));
        }
    }
    if (least == INT_MAX) return 0;
    return std::max(least, search.stats.startBound);
}

SolveResult searchStage(const SolveOptions& options) {
    const std::size_t budget = static_cast<std::size_t>(options.maxMemoryMiB) << 20;
    Search search{options,
                  static_cast<std::size_t>(options.beam),
                  static_cast<std::size_t>(options.beam),
                  budget > 2 * kProcessReserveBytes ? budget - kProcessReserveBytes : budget / 2,
                  trialBudget(options.maxSeconds) - options.trialsBefore,
                  options.started +
                      std::chrono::seconds(options.maxSeconds * kWallSecondsPerSecond) -
                      std::chrono::seconds(1)};

    releaseFreedTablesToTheSystem();
    resetSearchProcess(options.clockStart);
    startStage(options.stage - 1);
    startMapSets(search.maps, currentMap);

    // Pass 1: the title frame selects the stage and Space starts it.
    Game game{};
    startGame(game);
    headless::setHeldKeys(stageSelectKeys(options.stage));
    runLoopPass(game);
    const Game afterTitle = game;
    const std::int64_t titlePresents = headless::presentCount();
    search.bound = computeClearBound(currentMap, afterTitle.player.startX);
    search.stats.startBound = boundAt(search.bound, afterTitle.player.startX);

    // Frame 1 runs through the real loop pass, which also starts the stage.
    for (int input = 0; input < kFrameInputCount; ++input) {
        game = afterTitle;
        headless::setClock(titlePresents, 0);
        headless::clearRecords();
        headless::setHeldKeys(kFrameInputs[input]);
        runLoopPass(game);
        ++search.stats.trials;
        search.shape = game.player;
        const MapId map = takeFirstFrameCells(search);
        keepOutcome(search, game.player, map, platform::clockMs(),
                    static_cast<int>(headless::presentCount() % 3), kNoStep, 0, input, 1);
    }
    keepWithinMemory(search, 1);
    keepFrame(search, 1);
    noteFrame(search, 1);

    SearchEnd end = SearchEnd::FramesRanOut;
    int frame = 1;  // frames behind the frontier
    std::int64_t presents = titlePresents + 1;
    while (!search.goal.found) {
        if (search.frontier.empty()) {
            end = SearchEnd::NoStateLeft;
            break;
        }
        if (frame >= options.maxFrames) break;
        // A clear found in a frame the time cut short still is one.
        if (timeIsUp(search) || !expandFrame(search, presents, frame + 1)) {
            end = SearchEnd::TimeRanOut;
            break;
        }
        if (search.goal.found) break;
        keepWithinMemory(search, frame + 1);
        keepWithinBudget(search, frame + 1);
        keepFrame(search, frame + 1);
        ++frame;
        ++presents;
        noteFrame(search, frame);
    }
    headless::setHeldKeys(0);

    SolveResult result;
    search.stats.mapSets = static_cast<std::int64_t>(mapSetCount(search.maps));
    result.stats = search.stats;
    result.lowerBound = lowerBoundOf(search, end, frame);
    if (!search.goal.found) {
        result.end = end;
        result.frames = frame;
        resetSearchProcess(options.clockStart);
        return result;
    }
    result.end = SearchEnd::Cleared;
    result.cleared = true;
    result.frames = search.goal.frame;
    result.deaths = search.goal.deaths;
    result.provenMinimum = result.lowerBound >= result.frames;
    result.inputs.push_back(kFrameInputs[search.goal.input]);
    for (std::uint32_t step = search.goal.parent; step != kNoStep;
         step = search.steps[step].parent) {
        result.inputs.push_back(kFrameInputs[search.steps[step].input]);
    }
    std::reverse(result.inputs.begin(), result.inputs.end());
    resetSearchProcess(options.clockStart);
    return result;
}

}  // namespace

std::int64_t trialBudget(long seconds) {
    return static_cast<std::int64_t>((static_cast<double>(seconds) - kAnswerReserveSeconds) *
                                     static_cast<double>(kTrialsPerSecond));
}

SolveResult solveStage(const SolveOptions& options, std::vector<ProvePass>* passes) {
    const auto summarize = [&](const SolveOptions& pass, const SolveResult& result,
                               std::chrono::steady_clock::time_point began) {
        if (passes == nullptr) return;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        const SearchStats& stats = result.stats;
        long narrowest = stats.memoryNarrowedBeam;
        if (stats.timeNarrowestBeam != 0 && (narrowest == 0 || stats.timeNarrowestBeam < narrowest))
            narrowest = stats.timeNarrowestBeam;
        int narrowedAt = stats.memoryNarrowedAtFrame;
        if (stats.timeNarrowedAtFrame != 0 &&
            (narrowedAt == 0 || stats.timeNarrowedAtFrame < narrowedAt))
            narrowedAt = stats.timeNarrowedAtFrame;
        ProvePass done;
        done.beam = pass.beam;
        done.knownClear = pass.knownClear;
        done.narrowestBeam = narrowest;
        done.narrowedAtFrame = narrowedAt;
        done.end = result.end;
        done.frames = result.frames;
        done.lowerBound = result.lowerBound;
        done.seconds = took.count();
        passes->push_back(done);
    };
    if (!options.prove) {
        const auto began = std::chrono::steady_clock::now();
        SolveResult result = searchStage(options);
        summarize(options, result, began);
        return result;
    }
    // First a beam search, on at most a quarter of the time, for a clear to
    // beat; then searches of every state that could beat the best clear so
    // far, each one's clear the next one's to beat, until one finds none
    // (the clear is then the fewest frames possible) or the limits stop it.
    SolveOptions pass = options;
    pass.prove = false;
    const auto timeLeft = [&] {
        const std::chrono::duration<double> wall =
            std::chrono::steady_clock::now() - options.started;
        const auto seconds = static_cast<double>(options.maxSeconds);
        return wall.count() + 2.0 < seconds * kWallSecondsPerSecond &&
               pass.trialsBefore + 2 * kTrialsPerSecond < trialBudget(options.maxSeconds);
    };
    pass.maxSeconds = std::max(2L, options.maxSeconds / 4);
    auto began = std::chrono::steady_clock::now();
    SolveResult best = searchStage(pass);
    summarize(pass, best, began);
    int lowerBound = best.lowerBound;
    SearchStats last = best.stats;
    pass.trialsBefore += best.stats.trials;
    // A beam that found no clear leaves the whole search to the next one.
    while ((!best.cleared || lowerBound < best.frames) && timeLeft()) {
        pass.beam = 0;
        pass.knownClear = best.cleared ? best.frames : 0;
        pass.maxSeconds = options.maxSeconds;
        began = std::chrono::steady_clock::now();
        SolveResult faster = searchStage(pass);
        summarize(pass, faster, began);
        pass.trialsBefore += faster.stats.trials;
        last = faster.stats;
        lowerBound = std::max(lowerBound, faster.lowerBound);
        if (!faster.cleared) {
            if (!best.cleared) best = std::move(faster);
            break;
        }
        best = std::move(faster);
    }
    best.stats = last;
    best.lowerBound = std::min(lowerBound, best.cleared ? best.frames : lowerBound);
    best.provenMinimum = best.cleared && best.lowerBound >= best.frames;
    return best;
}

}  // namespace solve
