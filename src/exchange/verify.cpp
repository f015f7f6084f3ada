#include "exchange/verify.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "script/script.h"
#include "sim/program_start.h"
#include "sim/run_script.h"
#include "stage/layouts.h"
#include "stage/stage_file.h"
#include "text/whole_number.h"
#include "title/best_times.h"

namespace exchange {
namespace {

std::mutex replayLock;

constexpr std::string_view kClockStartMark = ", clock start ";

// A recording's first line names the clock it was played on; the replay
// runs on the same one, as its `replay with` hint says. A plain script
// takes pyoko-sim's default.
std::int64_t recordedClockStart(std::string_view recording) {
    const std::string_view firstLine = recording.substr(0, recording.find('\n'));
    if (!firstLine.starts_with("# pyoko ")) return headless::kDefaultClockStart;
    const std::size_t at = firstLine.find(kClockStartMark);
    if (at == std::string_view::npos) return headless::kDefaultClockStart;
    std::string_view digits = firstLine.substr(at + kClockStartMark.size());
    digits = digits.substr(0, digits.find_first_not_of("0123456789"));
    std::uint64_t start = 0;
    if (!text::readWholeNumber(digits, 0, 1000000000000, start)) {
        return headless::kDefaultClockStart;
    }
    return static_cast<std::int64_t>(start);
}

// The stage this run names, as given now: the same kind (link or file) the
// recording says it was made with, so that a mismatch is a different stage.
std::vector<script::RecordedStageFile> givenStages(
    const ReplayStage& stage, const std::vector<script::RecordedStageFile>& recorded) {
    const bool asFile = !stage.fileText.empty() && !recorded.empty() && !recorded.front().link &&
                        recorded.front().stage == 1;
    if (asFile) return {script::recordedStageFile(1, false, "stage file", stage.fileText)};
    return {script::recordedStageFile(1, true, stage.linkText, stage.linkText)};
}

Verdict refuse(std::string reason) {
    Verdict verdict;
    verdict.refusal = std::move(reason);
    return verdict;
}

}  // namespace

Verdict verifyRun(const ReplayStage& stage, std::string_view recording,
                  const ReplayLimits& limits) {
    const script::ScriptParse parse = script::parseScript(recording);
    if (!parse.error.empty()) return refuse("recording: " + parse.error);
    const std::string mismatch =
        script::stageFilesMismatch(parse.stageFiles, givenStages(stage, parse.stageFiles));
    if (!mismatch.empty()) return refuse("recording made on another stage: " + mismatch);
    std::int64_t passes = 0;
    for (const script::ScriptStep& step : parse.steps) passes += step.passes;
    if (passes > limits.maxPasses) {
        return refuse("recording longer than " + std::to_string(limits.maxPasses) + " passes");
    }

    const std::lock_guard<std::mutex> hold(replayLock);
    sim::resetToProgramStart(recordedClockStart(recording));
    useBuiltinStages();
    std::string error;
    if (!useStages({}, {"1=" + stage.linkText}, error)) return refuse("stage: " + error);
    headless::setRecordDrawing(false);
    Game game{};
    if (startGame(game) != 0) return refuse("the replay could not start");
    Verdict verdict;
    float best = kUnsetTime;
    sim::runScript(parse.steps, game, [&](long pass) {
        // The best time only ever falls, so its last fall is the best clear.
        if (game.best.times[0][0] < best) {
            best = game.best.times[0][0];
            verdict.frames = pass;
        }
    });
    endGame();
    if (best >= kUnsetTime) return refuse("the replay does not clear the stage");
    verdict.cleared = true;
    verdict.timeMs = std::llround(static_cast<double>(best) * 1000.0);
    verdict.deaths = game.best.deaths[0][0];
    useBuiltinStages();
    return verdict;
}

}  // namespace exchange
