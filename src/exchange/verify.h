// Proving a run: its keys replayed through the game's own frame loop on the
// headless platform, from the title page, as pyoko-sim replays a script with
// `--stage-link 1=STAGE`. The time and deaths a board keeps are the replay's,
// never what a client claims.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

// Ten minutes of play at 60 passes a second: longer than any run worth a
// board, and about a tenth of a second of one core to replay.
inline constexpr long kDefaultMaxReplayPasses = 36000;

struct ReplayLimits {
    long maxPasses = kDefaultMaxReplayPasses;
};

// A published stage as a run may name it: the link text always, and the
// stage file's text when it was published as a file, so that a recording
// made with `--stage-file` replays as well as one made with `--stage-link`.
struct ReplayStage {
    std::string linkText;
    std::string fileText;  // empty when published as a link
};

struct Verdict {
    bool cleared = false;
    std::int64_t timeMs = 0;  // the best clear of stage 1, as the best-times table keeps it
    int deaths = 0;
    long frames = 0;      // loop passes replayed up to that clear
    std::string refusal;  // empty when the run cleared; else why it was refused
};

// One replay at a time: the game keeps its state in globals, so calls are
// serialised behind a lock inside.
Verdict verifyRun(const ReplayStage& stage, std::string_view recording,
                  const ReplayLimits& limits = {});

}  // namespace exchange
