#include "solve/solver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "main/game.h"
#include "platform/platform.h"
#include "player/contact.h"
#include "player/player.h"
#include "script/script.h"
#include "sim/program_start.h"
#include "sim/run_script.h"
#include "stage/render.h"
#include "stage/stage_map.h"
#include "title/best_times.h"
#include "title/title_frame.h"

namespace solve {
namespace {

// Any jump age at or past the game's repeat time behaves the same, so ages
// are capped there to keep equivalent states equal. Should the game's repeat
// time ever change, the replay check in pyoko-solve reports the mismatch.
constexpr std::int64_t kAgeCap = 200;

constexpr std::uint32_t kNoNode = 0xffffffffu;

// Bit fields of a packed player, with the bias that makes each one
// non-negative. Positions are whole pixels; a fractional one is refused.
struct Field {
    int shift;
    int bits;
    int bias;
};
constexpr Field kWorldX{0, 13, 16};
constexpr Field kScreenX{13, 9, 16};
constexpr Field kY{22, 10, 32};
constexpr Field kVelocityY{32, 7, 64};
constexpr Field kJumpCount{39, 2, 0};
constexpr Field kAge{41, 8, 0};
constexpr Field kPhase{49, 2, 0};

bool put(std::uint64_t& packed, Field field, int value) {
    const int stored = value + field.bias;
    if (stored < 0 || stored >= (1 << field.bits)) return false;
    packed |= static_cast<std::uint64_t>(stored) << field.shift;
    return true;
}

int get(std::uint64_t packed, Field field) {
    return static_cast<int>((packed >> field.shift) & ((1u << field.bits) - 1)) - field.bias;
}

bool isWhole(float value) { return static_cast<float>(static_cast<int>(value)) == value; }

// A packed state and the index of its record: the path step once kept, the
// candidate while its frame is being built.
struct Slot {
    std::uint64_t player;
    std::uint32_t mapSet;
    std::uint32_t node;
};

struct PathStep {
    std::uint32_t parent;
    std::uint16_t deaths;
    std::uint8_t input;  // index into kFrameInputs
};

// A state reached by the frame being built, not yet kept.
struct Candidate {
    std::uint64_t player;
    std::uint32_t mapSet;
    std::uint32_t parent;
    std::uint16_t deaths;
    std::uint8_t input;
};

// Open addressing with linear probing; an empty slot has node == kNoNode.
struct StateTable {
    std::vector<Slot> slots;
    std::size_t used = 0;
};

std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ull;
    value ^= value >> 33;
    return value;
}

std::size_t slotOf(const StateTable& table, std::uint64_t player, std::uint32_t mapSet) {
    return mix(player ^ (static_cast<std::uint64_t>(mapSet) << 51) ^
               (static_cast<std::uint64_t>(mapSet) >> 13)) &
           (table.slots.size() - 1);
}

void grow(StateTable& table) {
    std::vector<Slot> old = std::move(table.slots);
    table.slots.assign(old.empty() ? std::size_t{1} << 12 : old.size() * 2, Slot{0, 0, kNoNode});
    for (const Slot& slot : old) {
        if (slot.node == kNoNode) continue;
        std::size_t index = slotOf(table, slot.player, slot.mapSet);
        while (table.slots[index].node != kNoNode) index = (index + 1) & (table.slots.size() - 1);
        table.slots[index] = slot;
    }
}

void clearTable(StateTable& table) {
    std::fill(table.slots.begin(), table.slots.end(), Slot{0, 0, kNoNode});
    table.used = 0;
}

// The slot holding the state, or a fresh one (node still kNoNode) for it.
Slot& findOrAdd(StateTable& table, std::uint64_t player, std::uint32_t mapSet) {
    if ((table.used + 1) * 2 > table.slots.size()) grow(table);
    std::size_t index = slotOf(table, player, mapSet);
    for (;;) {
        Slot& slot = table.slots[index];
        if (slot.node == kNoNode) {
            ++table.used;
            slot.player = player;
            slot.mapSet = mapSet;
            return slot;
        }
        if (slot.player == player && slot.mapSet == mapSet) return slot;
        index = (index + 1) & (table.slots.size() - 1);
    }
}

bool contains(const StateTable& table, std::uint64_t player, std::uint32_t mapSet) {
    if (table.slots.empty()) return false;
    std::size_t index = slotOf(table, player, mapSet);
    for (;;) {
        const Slot& slot = table.slots[index];
        if (slot.node == kNoNode) return false;
        if (slot.player == player && slot.mapSet == mapSet) return true;
        index = (index + 1) & (table.slots.size() - 1);
    }
}

// Cells that differ from the stage as loaded, as (index << 8 | code), sorted.
// Set 0 is the untouched stage.
using CellChanges = std::vector<std::uint32_t>;

struct MapSets {
    std::vector<CellChanges> changes;
    std::map<CellChanges, std::uint32_t> ids;
};

std::uint32_t internChanges(MapSets& sets, const CellChanges& changes) {
    const auto found = sets.ids.find(changes);
    if (found != sets.ids.end()) return found->second;
    const auto id = static_cast<std::uint32_t>(sets.changes.size());
    sets.changes.push_back(changes);
    sets.ids.emplace(changes, id);
    return id;
}

int changedIndex(std::uint32_t change) { return static_cast<int>(change >> 8); }
std::int32_t changedCode(std::uint32_t change) { return static_cast<std::int32_t>(change & 0xff); }

struct Search {
    StageMap loaded{};    // the stage as startStage leaves it
    StageMap stateMap{};  // loaded with the applied set; currentMap between trials
    std::uint32_t appliedSet = 0;
    MapSets sets;
    Player shape{};      // fields the frame code overwrites or never changes
    StateTable visited;  // every state kept, at any frame
    StateTable frame;    // candidates of the frame being built
    std::vector<Candidate> candidates;
    std::vector<PathStep> steps;
    SearchStats stats;
};

void applyMapSet(Search& search, std::uint32_t id) {
    if (id == search.appliedSet) return;
    for (std::uint32_t change : search.sets.changes[search.appliedSet]) {
        const int index = changedIndex(change);
        search.stateMap[index] = search.loaded[index];
        currentMap[index] = search.loaded[index];
    }
    for (std::uint32_t change : search.sets.changes[id]) {
        search.stateMap[changedIndex(change)] = changedCode(change);
        currentMap[changedIndex(change)] = changedCode(change);
    }
    search.appliedSet = id;
}

// The write-back stores only into the sampled cell and the one right of it;
// in the screen-major map that neighbour may start the next screen.
struct StruckCells {
    int count = 0;
    int index[2];
};

StruckCells struckCells() {
    StruckCells cells;
    for (int step = 0; step < 2; ++step) {
        const int stageColumn = hitScreen * kScreenColumns + hitColumn + step;
        const int screen = stageColumn / kScreenColumns;
        const int column = stageColumn % kScreenColumns;
        if (hitColumn < 0 || !isInsideStage(screen, hitRow, column)) continue;
        cells.index[cells.count++] = cellIndex(screen, hitRow, column);
    }
    return cells;
}

bool mapChanged(const Search& search, const StruckCells& cells) {
    for (int cell = 0; cell < cells.count; ++cell) {
        if (currentMap[cells.index[cell]] != search.stateMap[cells.index[cell]]) return true;
    }
    return false;
}

// The set a trial's frame left in currentMap; currentMap is put back.
std::uint32_t takeMapChanges(Search& search, const StruckCells& cells) {
    CellChanges changes = search.sets.changes[search.appliedSet];
    for (int cell = 0; cell < cells.count; ++cell) {
        const int index = cells.index[cell];
        const std::int32_t code = currentMap[index];
        if (code == search.stateMap[index]) continue;
        std::erase_if(changes,
                      [index](std::uint32_t change) { return changedIndex(change) == index; });
        if (code != search.loaded[index]) {
            if (code < 0 || code > 0xff) {
                std::fprintf(stderr, "pyoko-solve: cell code %d cannot be stored\n", code);
                std::exit(3);
            }
            changes.push_back(static_cast<std::uint32_t>(index) << 8 |
                              static_cast<std::uint32_t>(code));
        }
        currentMap[index] = search.stateMap[index];
    }
    std::sort(changes.begin(), changes.end());
    return internChanges(search.sets, changes);
}

std::int64_t clockNow() { return platform::clockMs(); }

// The packed form of the player after a frame, with the age of its last jump
// as seen from the end of the frame.
std::uint64_t packPlayer(const Player& player, int phase) {
    const std::int64_t age = std::min(clockNow() - player.lastJumpTime, kAgeCap);
    std::uint64_t packed = 0;
    const bool fits =
        isWhole(player.screenX) && isWhole(player.y) && put(packed, kWorldX, player.worldX) &&
        put(packed, kScreenX, static_cast<int>(player.screenX)) &&
        put(packed, kY, static_cast<int>(player.y)) && put(packed, kVelocityY, player.velocityY) &&
        put(packed, kJumpCount, player.jumpCount) && put(packed, kAge, static_cast<int>(age)) &&
        put(packed, kPhase, phase);
    if (!fits) {
        std::fprintf(stderr,
                     "pyoko-solve: a state does not fit the packed form: worldX %d screenX %g y %g "
                     "velocityY %d jumpCount %d\n",
                     player.worldX, static_cast<double>(player.screenX),
                     static_cast<double>(player.y), player.velocityY, player.jumpCount);
        std::exit(3);
    }
    return packed;
}

// Sets the player and the clock for the play frame after `presents`: the
// state was made by the frame that ran with `presents` presents.
void restore(const Search& search, std::uint64_t packed, std::int64_t presents, Player& player) {
    headless::setClock(presents, 0);
    player = search.shape;
    player.worldX = get(packed, kWorldX);
    player.screenX = static_cast<float>(get(packed, kScreenX));
    player.y = static_cast<float>(get(packed, kY));
    player.velocityY = get(packed, kVelocityY);
    player.jumpCount = get(packed, kJumpCount);
    player.lastJumpTime = static_cast<int>(clockNow() - get(packed, kAge));
    player.cleared = 0;
    player.deaths = 0;
    headless::setClock(presents + 1, 0);
}

struct Goal {
    bool found = false;
    std::uint32_t parent = kNoNode;
    int input = 0;
    int deaths = 0;
};

// Records the outcome of one trial: a clear, or a candidate for the next
// frame. A state kept at an earlier frame of the same clock phase has the
// same future, only later, so it is not wanted again.
void keepOutcome(Search& search, const Player& player, std::uint32_t mapSet, int phase,
                 std::uint32_t parent, int parentDeaths, int input, Goal& goal, int frame) {
    const int deaths = parentDeaths + player.deaths;
    if (player.cleared == 1) {
        // Space held in the clearing pass sends the loop back to play, so the
        // title never records that clear.
        if (kFrameInputs[input] & headless::HeldSpace) {
            if (search.stats.firstClearHoldingSpace == 0)
                search.stats.firstClearHoldingSpace = frame;
            return;
        }
        if (!goal.found || deaths < goal.deaths) goal = Goal{true, parent, input, deaths};
        return;
    }
    const std::uint64_t packed = packPlayer(player, phase);
    if (contains(search.visited, packed, mapSet)) return;
    Slot& slot = findOrAdd(search.frame, packed, mapSet);
    const auto storedDeaths = static_cast<std::uint16_t>(std::min(deaths, 0xffff));
    const Candidate candidate{packed, mapSet, parent, storedDeaths,
                              static_cast<std::uint8_t>(input)};
    if (slot.node == kNoNode) {
        slot.node = static_cast<std::uint32_t>(search.candidates.size());
        search.candidates.push_back(candidate);
    } else if (storedDeaths < search.candidates[slot.node].deaths) {
        search.candidates[slot.node] = candidate;
    }
}

constexpr int kBeamBands = 8;
constexpr int kBeamBandHeight = 64;

int beamBand(const Candidate& candidate) {
    return std::clamp(get(candidate.player, kY) / kBeamBandHeight, 0, kBeamBands - 1);
}

// Keeps the frame's candidates, or with a beam only the furthest along
// (fewer deaths first among equals) in each band of heights, so that a
// route low in the stage is not crowded out by one above it.
void keepFrame(Search& search, std::size_t beam, std::vector<Slot>& frontier) {
    std::vector<Candidate>& candidates = search.candidates;
    if (beam != 0 && candidates.size() > beam) {
        const auto ahead = [](const Candidate& a, const Candidate& b) {
            const int aBand = beamBand(a);
            const int bBand = beamBand(b);
            if (aBand != bBand) return aBand < bBand;
            const int ax = get(a.player, kWorldX);
            const int bx = get(b.player, kWorldX);
            if (ax != bx) return ax > bx;
            if (a.deaths != b.deaths) return a.deaths < b.deaths;
            if (a.player != b.player) return a.player < b.player;
            return a.mapSet < b.mapSet;
        };
        std::sort(candidates.begin(), candidates.end(), ahead);
        const std::size_t perBand = std::max<std::size_t>(1, beam / kBeamBands);
        std::size_t kept = 0;
        int band = -1;
        std::size_t inBand = 0;
        for (const Candidate& candidate : candidates) {
            if (beamBand(candidate) != band) {
                band = beamBand(candidate);
                inBand = 0;
            }
            if (inBand++ < perBand) candidates[kept++] = candidate;
        }
        candidates.resize(kept);
    }
    frontier.clear();
    for (const Candidate& candidate : candidates) {
        const auto node = static_cast<std::uint32_t>(search.steps.size());
        search.steps.push_back({candidate.parent, candidate.deaths, candidate.input});
        findOrAdd(search.visited, candidate.player, candidate.mapSet).node = node;
        frontier.push_back({candidate.player, candidate.mapSet, node});
    }
    candidates.clear();
    clearTable(search.frame);
}

void noteFurthest(const std::vector<Slot>& frontier, int frame, SearchStats& stats) {
    for (const Slot& state : frontier) {
        const int column = get(state.player, kWorldX) / kTileSize;
        if (column > stats.furthestColumn) {
            stats.furthestColumn = column;
            stats.furthestFrame = frame;
        }
    }
}

void resetProcessState(std::int64_t clockStart) {
    sim::resetToProgramStart(clockStart);
    headless::setRecordDrawing(false);
}

}  // namespace

std::int64_t latestClockStart(int maxFrames) {
    // Per pass at most one present (50/3 ms, rounded up) and one death's
    // pause (50 ms); the replay adds the title passes and the clear's 5 s.
    constexpr std::int64_t kClockLimit = 2147483647;
    constexpr std::int64_t kPassMs = 17 + 50;
    constexpr std::int64_t kReplayExtraPasses = 8;
    constexpr std::int64_t kClearPauseMs = 5000;
    return kClockLimit - (maxFrames + kReplayExtraPasses) * kPassMs - kClearPauseMs;
}

int stageSelectKeys(int stage) {
    if (stage == 2) return headless::HeldRight | headless::HeldSpace;
    if (stage == 3) return headless::HeldLeft | headless::HeldSpace;
    return headless::HeldSpace;
}

SolveResult solveStage(const SolveOptions& options) {
    SolveResult result;
    Search search;
    search.sets.changes.push_back({});
    search.sets.ids.emplace(CellChanges{}, 0u);

    resetProcessState(options.clockStart);
    startStage(options.stage - 1);
    search.loaded = currentMap;
    search.stateMap = currentMap;

    // Pass 1: the title frame selects the stage and Space starts it.
    Game game{};
    startGame(game);
    headless::setHeldKeys(stageSelectKeys(options.stage));
    runLoopPass(game);
    const Game afterTitle = game;
    const GameState stateAfterTitle = gameState;
    const std::int64_t titlePresents = headless::presentCount();

    Goal goal;
    std::vector<Slot> frontier;
    const auto beam = static_cast<std::size_t>(options.beam);

    // Frame 1 runs through the real loop pass, which also starts the stage.
    for (int input = 0; input < kFrameInputCount; ++input) {
        game = afterTitle;
        gameState = stateAfterTitle;
        headless::setClock(titlePresents, 0);
        headless::clearRecords();
        headless::setHeldKeys(kFrameInputs[input]);
        runLoopPass(game);
        ++search.stats.trials;
        search.shape = game.player;
        const StruckCells cells = struckCells();
        const std::uint32_t mapSet = mapChanged(search, cells) ? takeMapChanges(search, cells) : 0;
        keepOutcome(search, game.player, mapSet, static_cast<int>(headless::presentCount() % 3),
                    kNoNode, 0, input, goal, 1);
    }
    keepFrame(search, beam, frontier);
    noteFurthest(frontier, 1, search.stats);
    headless::setHeldKeys(0);

    int frame = 1;  // frames behind the frontier
    std::int64_t presents = titlePresents + 1;
    Player player{};
    while (!goal.found && !frontier.empty() && frame < options.maxFrames) {
        const int phase = static_cast<int>((presents + 1) % 3);
        for (const Slot& state : frontier) {
            applyMapSet(search, state.mapSet);
            headless::clearRecords();
            const int deaths = search.steps[state.node].deaths;
            for (int input = 0; input < kFrameInputCount; ++input) {
                restore(search, state.player, presents, player);
                headless::setHeldKeys(kFrameInputs[input]);
                updatePlayerMotion(player);
                sampleCells(player);
                applyContactRules(player);
                writeBackStruckCells(player);
                std::uint32_t mapSet = state.mapSet;
                // The renderer only completes transient codes, which exist
                // only when the write-back stored one.
                const StruckCells cells = struckCells();
                if (mapChanged(search, cells)) {
                    renderStage(player.worldX);
                    mapSet = takeMapChanges(search, cells);
                }
                ++search.stats.trials;
                keepOutcome(search, player, mapSet, phase, state.node, deaths, input, goal,
                            frame + 1);
            }
        }
        keepFrame(search, beam, frontier);
        ++frame;
        ++presents;
        noteFurthest(frontier, frame, search.stats);
        const auto width = static_cast<std::int64_t>(frontier.size());
        if (options.progress != nullptr) {
            std::fprintf(options.progress, "%d,%lld,%zu\n", frame, static_cast<long long>(width),
                         search.sets.changes.size());
        }
        if (width > search.stats.widestFrame) {
            search.stats.widestFrame = width;
            search.stats.widestFrameNumber = frame;
        }
    }

    search.stats.states = static_cast<std::int64_t>(search.steps.size());
    search.stats.mapVariants = static_cast<std::int64_t>(search.sets.changes.size());
    search.stats.tableBytes = static_cast<std::int64_t>(
        (search.visited.slots.capacity() + search.frame.slots.capacity()) * sizeof(Slot) +
        search.steps.capacity() * sizeof(PathStep) +
        search.candidates.capacity() * sizeof(Candidate));
    result.stats = search.stats;
    result.exhausted = !goal.found && frontier.empty();
    if (!goal.found) return result;

    result.cleared = true;
    result.frames = frame;
    result.deaths = goal.deaths;
    result.inputs.push_back(kFrameInputs[goal.input]);
    for (std::uint32_t node = goal.parent; node != kNoNode; node = search.steps[node].parent) {
        result.inputs.push_back(kFrameInputs[search.steps[node].input]);
    }
    std::reverse(result.inputs.begin(), result.inputs.end());
    resetProcessState(options.clockStart);
    return result;
}

std::string clearScript(int stage, const std::vector<int>& inputs, const std::string& comment) {
    std::string script = "# " + comment + "\n";
    script += "1 " + sim::keysToLetters(stageSelectKeys(stage)) + "\n";
    for (std::size_t first = 0; first < inputs.size();) {
        std::size_t end = first;
        while (end < inputs.size() && inputs[end] == inputs[first]) ++end;
        script += std::to_string(end - first) + " " + sim::keysToLetters(inputs[first]) + "\n";
        first = end;
    }
    // The next pass is a title frame, which records the clear.
    script += "3 -\n";
    return script;
}

ReplayResult replayScript(const std::string& script, int stage, std::int64_t clockStart) {
    ReplayResult replay;
    const sim::ScriptParse parse = sim::parseScript(script);
    if (!parse.error.empty()) return replay;
    resetProcessState(clockStart);
    Game game{};
    startGame(game);
    sim::runScript(parse.steps, game, [&](long pass) {
        if (replay.clearPass == 0 && game.player.cleared == 1) replay.clearPass = pass;
    });
    endGame();
    replay.seconds = bestTimes[stage - 1][0];
    replay.deaths = bestDeaths[stage - 1][0];
    resetProcessState(clockStart);
    return replay;
}

}  // namespace solve
