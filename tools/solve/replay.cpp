// The solver's answer as a pyoko-sim script, and its check: the script run
// through the real frame loop from program start.
#include "game/game.h"
#include "platform/clock_arithmetic.h"
#include "player/contact.h"
#include "script/script.h"
#include "sim/run_script.h"
#include "solve/solver.h"
#include "title/best_times.h"

namespace solve {

std::int64_t latestClockStart(int maxFrames) {
    // Per pass at most one present (the longest step of the clock's 16, 17,
    // 17 ms cycle) and one death's pause; the replay adds the title passes
    // and the clear's pause. The search's clock, ahead by its lead but
    // without the pauses, stays well short of the replay's.
    constexpr std::int64_t kPresentMs =
        platform::virtualClockMs({0, 3, 0}) - platform::virtualClockMs({0, 2, 0});
    constexpr std::int64_t kPassMs = kPresentMs + kDeathPauseMs;
    constexpr std::int64_t kReplayExtraPasses = 8;
    return std::int64_t{platform::kClockMask} - (maxFrames + kReplayExtraPasses) * kPassMs -
           kClearPauseMs;
}

int stageSelectKeys(int stage) {
    if (stage == 2) return headless::HeldRight | headless::HeldSpace;
    if (stage == 3) return headless::HeldLeft | headless::HeldSpace;
    return headless::HeldSpace;
}

std::string clearScript(int stage, const std::vector<int>& inputs, const std::string& comment) {
    std::string script = "# " + comment + "\n";
    script += "1 " + script::keysToLetters(stageSelectKeys(stage)) + "\n";
    for (std::size_t first = 0; first < inputs.size();) {
        std::size_t end = first;
        while (end < inputs.size() && inputs[end] == inputs[first]) ++end;
        script += std::to_string(end - first) + " " + script::keysToLetters(inputs[first]) + "\n";
        first = end;
    }
    // The next pass is a title frame, which records the clear.
    script += "3 -\n";
    return script;
}

ReplayResult replayScript(const std::string& script, int stage, std::int64_t clockStart) {
    ReplayResult replay;
    const script::ScriptParse parse = script::parseScript(script);
    if (!parse.error.empty()) return replay;
    resetSearchProcess(clockStart);
    Game game{};
    startGame(game);
    sim::runScript(parse.steps, game, [&](long pass) {
        if (replay.clearPass == 0 && game.player.cleared == 1) replay.clearPass = pass;
    });
    endGame();
    replay.seconds = game.best.times[stage - 1][0];
    replay.deaths = game.best.deaths[stage - 1][0];
    resetSearchProcess(clockStart);
    return replay;
}

}  // namespace solve
