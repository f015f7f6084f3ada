// pyoko-solve's search: few play frames from a stage start to the clear,
// found by running the game's own frame code breadth-first, frame by frame,
// over every input a player can hold, and a replay of the result through the
// real loop. Every state is kept only with beam 0; the full state space is
// far too large for that, so by default a beam keeps the furthest along.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace solve {

// What a player can hold during one play frame, as headless::HeldKey masks.
inline constexpr int kFrameInputs[] = {
    0,
    headless::HeldLeft,
    headless::HeldRight,
    headless::HeldSpace,
    headless::HeldLeft | headless::HeldSpace,
    headless::HeldRight | headless::HeldSpace,
};
inline constexpr int kFrameInputCount = 6;

struct SearchStats;

struct SolveOptions {
    int stage = 1;  // 1 to 3
    int maxFrames = 3000;
    std::int64_t clockStart = headless::kDefaultClockStart;
    // At most this many states are kept per frame, the furthest along in
    // each band of heights; the answer is then an upper bound. 0 keeps every
    // state, which is exact but outgrows any memory within a few hundred
    // frames on the built-in stages.
    long beam = 24000;
    // The search's tables stay within this, less what the rest of the
    // process needs: first by forgetting what no kept state needs, then by
    // forgetting the states of earlier frames, last by narrowing the beam.
    long maxMemoryMiB = 1024;
    // The search's budget, in seconds of this project's 2-core machine: a
    // count of frames simulated, kTrialsPerSecond to a second, so that the
    // answer is the same on any machine however busy. The beam narrows when
    // the frames a clear still seems to need, each simulating every input of
    // every state kept, would not fit what the budget has left, and the
    // search stops when it is spent. As a last resort it also stops when
    // kWallSecondsPerSecond times as many seconds have passed since
    // `started` on the wall clock (the replay of a clear then needs well
    // under a second).
    long maxSeconds = 60;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Frames simulated by earlier searches of the same run, which count
    // against the budget.
    std::int64_t trialsBefore = 0;
    std::FILE* progress = nullptr;  // one line per frame: frame, states kept, map sets
    // Called after every frame searched, with the stats so far.
    std::function<void(int frame, const SearchStats& stats)> onFrame;
    // The play frames of a clear already known, 0 if none: a state at frame
    // t whose lower bound b has t + b >= knownClear cannot beat it and is
    // dropped, so that only a faster clear is looked for.
    int knownClear = 0;
    // Spend the time and memory on closing the gap between the clear found
    // and the lower bound: a beam search for a clear, then searches of every
    // state that could still beat the best clear found (solveStage says how).
    bool prove = false;
};

// The frames simulated to a second of the budget: about the pace of the
// default search of the built-in stages on this project's 2-core machine
// when no other work shares it (4 to 5 million a second of CPU time; on a
// busy machine the same search takes more CPU time as well as more wall
// time, so CPU time would not give one answer either).
inline constexpr std::int64_t kTrialsPerSecond = 4'000'000;
// The wall time a search may take per second of its budget before it stops
// whatever it has done: a machine that gives it less than a thirtieth of a
// core.
inline constexpr long kWallSecondsPerSecond = 30;

// The frames a search may simulate on a budget of `seconds`, less the time
// the answer needs after the search.
std::int64_t trialBudget(long seconds);

// The limits --prove takes unless told otherwise.
inline constexpr long kProveSeconds = 30 * 60;
inline constexpr long kProveMemoryMiB = 8 * 1024;

struct SearchStats {
    std::int64_t states = 0;       // states kept, over all frames
    std::int64_t trials = 0;       // frames simulated
    std::int64_t widestFrame = 0;  // most states kept at one frame
    int widestFrameNumber = 0;
    std::int64_t dropped = 0;  // states the beam left out, over all frames
    std::int64_t mapSets = 0;  // sets of struck cells held at the end
    // The most the search planned its tables to need through a frame, which
    // it keeps within the memory bound unless even a beam of one would not fit.
    std::int64_t plannedBytes = 0;
    int firstClearHoldingSpace = 0;  // frame of the first clear that held Space, 0 if none
    int furthestColumn = 0;          // stage column of the furthest right edge any kept state had
    int furthestFrame = 0;           // the first frame that reached it
    // What keeping to the memory bound took: tables compacted, the states
    // of earlier frames forgotten, and the beam narrowed (0 if never).
    int compactions = 0;
    int forgettings = 0;
    long memoryNarrowedBeam = 0;
    int memoryNarrowedAtFrame = 0;
    // When the budget first narrowed the beam (0 if never), and the
    // narrowest it made it.
    int timeNarrowedAtFrame = 0;
    long timeNarrowestBeam = 0;
    // The lower bound at the stage's start, and the states dropped because
    // they could not beat SolveOptions::knownClear.
    int startBound = 0;
    std::int64_t pruned = 0;
    // The wall time, not the CPU time, stopped the search.
    bool wallStopped = false;
};

enum class SearchEnd {
    Cleared,
    NoStateLeft,   // every state kept was tried, none left to go on from
    FramesRanOut,  // maxFrames reached
    TimeRanOut,    // the budget of maxSeconds, or the wall time allowed, spent
};

struct SolveResult {
    SearchEnd end = SearchEnd::FramesRanOut;
    bool cleared = false;
    int frames = 0;  // play frames up to and including the clearing one; searched if not cleared
    int deaths = 0;
    std::vector<int> inputs;  // held keys of each play frame
    SearchStats stats;
    // No clear takes fewer play frames than this: the least of the clear
    // found (or SolveOptions::knownClear) and, for every state the search
    // left out, its frame plus its lower bound; never below the bound at the
    // start. 0 when the search found no clear and knew none.
    int lowerBound = 0;
    // The clear found takes the fewest play frames any clear can take.
    bool provenMinimum = false;
};

// One search of a --prove run, as it went.
struct ProvePass {
    long beam = 0;       // 0: every state that could beat knownClear
    int knownClear = 0;  // the clear it had to beat, 0 if none
    // The narrowest the memory bound or the budget made the beam, and the
    // first frame either narrowed it; 0 if neither did.
    long narrowestBeam = 0;
    int narrowedAtFrame = 0;
    SearchEnd end = SearchEnd::FramesRanOut;
    int frames = 0;  // of its clear, or searched
    int lowerBound = 0;
    double seconds = 0.0;
};

// True when no state was ever left out, so that a search that found no
// clear proves there is none within the frames it searched.
inline bool searchedEveryState(const SolveResult& result) { return result.stats.dropped == 0; }

// The latest clock start a search of `maxFrames` frames can take: the game's
// clock wraps at 2^31 ms, after which the jump timing depends on more than
// the packed state holds, so a search must end, and its replay with every
// death's and the clear's pauses, before the wrap.
std::int64_t latestClockStart(int maxFrames);

// The search runs in this process's game globals, which must be as at
// program start (or as after headless::reset and a fresh startGame). With
// options.prove, a beam search finds a clear of F frames, then a search
// keeping every state that could beat F (each pruned by the lower bound)
// either finds a faster clear, which the next such search must beat, or
// shows that none exists; `passes` (if given) gets each search's summary.
SolveResult solveStage(const SolveOptions& options, std::vector<ProvePass>* passes = nullptr);

// The game and the headless platform as at program start, drawing
// unrecorded, as the search and the replay run.
void resetSearchProcess(std::int64_t clockStart);

// Keys held on the first title frame to select `stage` (1 to 3) and start it.
int stageSelectKeys(int stage);

// A pyoko-sim script from program start: stage selection, the play frames,
// then idle passes so that the title records the clear.
std::string clearScript(int stage, const std::vector<int>& inputs, const std::string& comment);

struct ReplayResult {
    long clearPass = 0;    // loop pass in which cleared became 1, 0 if never
    float seconds = 0.0f;  // best time the title recorded for the stage
    int deaths = 0;        // deaths the title recorded
};

// Runs a script through the real frame loop from a fresh headless state.
ReplayResult replayScript(const std::string& script, int stage, std::int64_t clockStart);

}  // namespace solve
