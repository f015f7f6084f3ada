// The keys of every pass the page plays on a stage of a stage exchange,
// kept in memory from the game's start (or its start over for a ghost), so
// that the page can send its session to the exchange, which replays it to
// find its times. The page plays on the game clock meanwhile, as a desktop
// --record does, so the replay computes the very frames the player saw.
#pragma once

#include <string>
#include <vector>

#include "script/recorded_stages.h"

// From now on passes are recorded, the first one reading the clock as the
// first pass after program start reads it; anything recorded before is
// dropped.
void startPageRecording();

// After each loop pass; a call with no new pass started records nothing.
void recordPagePass();

// The session as a recording: a header naming `stages` (as the desktop's
// --record names its stage files), then one line per run of passes.
std::string pageRecordingText(const std::vector<script::RecordedStageFile>& stages);
