// Watching and recording runs in the real window: `--demo SCRIPT` plays a
// pyoko-sim script's keys pass by pass, `--record FILE` writes the keys of a
// live session as such a script, and both put the game on pyoko-sim's
// virtual clock so that every frame is the frame pyoko-sim computes.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "script/playback.h"
#include "script/recorded_stages.h"
#include "script/recording.h"
#include "title/best_times.h"

inline constexpr int kUsageError = 2;

struct SessionOptions {
    std::string demoScript;
    std::string recordFile;
    std::string ghostScript;
    bool force = false;
    std::int64_t clockStart = 10000000;  // pyoko-sim's default
    bool clockStartGiven = false;
    // The stage files of this run: named in a recording's header, and the
    // ones a demo script must have been recorded with.
    std::vector<script::RecordedStageFile> stageFiles;
};

void addSessionOptions(CLI::App& app, SessionOptions& options);

struct Session {
    script::ScriptSteps ghost;  // the ghost's script, raced with any session
    bool active = false;        // a demo or a recording: the game clock, actions per pass
    bool demo = false;
    script::Playback playback;
    bool recording = false;
    std::string recordFile;
    script::Recording file;
    long passesDone = 0;  // passes the platform had started at the last afterLoopPass()
};

// Before the window opens: reads and checks the demo and ghost scripts,
// creates the recording and switches the platform over. False after one line on stderr
// saying what is wrong; the game then exits with kUsageError.
bool beginSession(const SessionOptions& options, Session& session);

// When the game could not start: a recording leaves no trace.
void abandonSession(Session& session);

// After every loop pass, also the one that left the loop, when the pass got
// as far as reading its actions: records them, and hands a demo's next pass
// its keys.
void afterLoopPass(Session& session);

// After the loop: the rest of the recording and the best-times table on
// stdout. The exit status: 0, or 1 when the recording could not be written.
int endSession(Session& session, const BestTimes& best);
