#include "editor/clear_check.h"

#include <cstdio>

#include "editor/test_play.h"
#include "platform/session.h"
#include "stage/stage_link.h"
#include "text/shown_name.h"

namespace {

// The clock the solver's search and pyoko-sim run on, so that a held jump
// repeats on the very frame the script expects.
constexpr std::int64_t kDemoClockStart = 10000000;

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// One line of `--report lines` taken in. False when it makes no sense.
bool takeReportLine(ClearCheck& check, const std::string& line) {
    char word[16] = {};
    if (std::sscanf(line.c_str(), "%15s", word) != 1) return false;
    const std::string kind = word;
    if (kind == "progress") {
        return std::sscanf(line.c_str(), "progress %d %d", &check.frame, &check.column) == 2;
    }
    if (kind == "cleared") {
        char seconds[32] = {};
        if (std::sscanf(line.c_str(), "cleared %d %31s %d", &check.frames, seconds,
                        &check.deaths) != 3) {
            return false;
        }
        check.seconds = seconds;
        check.state = CheckState::Cleared;
        return true;
    }
    if (kind == "bound") {
        char status[16] = {};
        if (std::sscanf(line.c_str(), "bound %d %15s", &check.lowerBound, status) != 2) {
            return false;
        }
        check.proven = std::string(status) == "proven";
        return true;
    }
    if (kind == "script") {
        check.script += line.substr(std::min<std::size_t>(7, line.size())) + "\n";
        return true;
    }
    if (kind == "noclear") {
        char stop[16] = {};
        char searched[16] = {};
        if (std::sscanf(line.c_str(), "noclear %d %d %15s %15s", &check.frames, &check.column, stop,
                        searched) != 4) {
            return false;
        }
        check.stop = stop;
        check.searchedAll = std::string(searched) == "all";
        check.state = CheckState::NotCleared;
        return true;
    }
    return false;
}

}  // namespace

void startClearCheck(Editor& editor) {
    cancelClearCheck(editor);
    ClearCheck& check = editor.check;
    check.map = editor.document.map;
    std::vector<std::string> arguments{"--stage-link", stageLinkText(check.map, {}), "--report",
                                       "lines"};
    arguments.insert(arguments.end(), editor.checkOptions.begin(), editor.checkOptions.end());
    if (platform::startSolver(arguments)) {
        check.state = CheckState::Running;
    } else {
        check.state = CheckState::Failed;
        check.output.status = -1;
    }
}

void cancelClearCheck(Editor& editor) {
    if (editor.check.state == CheckState::Running) platform::stopSolver();
    editor.check = ClearCheck{};
}

void followClearCheck(Editor& editor) {
    ClearCheck& check = editor.check;
    const bool started = check.state != CheckState::None && check.state != CheckState::Failed;
    if (!started || check.output.ended) return;
    platform::readSolverOutput(check.output);
    for (const std::string& line : check.output.lines) {
        // Whatever else the solver says is not the editor's to act on.
        takeReportLine(check, line);
    }
    check.output.lines.clear();
    if (!check.output.ended) return;
    // A clear counts once the solver has checked it by replay and ended well.
    const bool cleared = check.state == CheckState::Cleared && check.output.status == 0;
    const bool answered =
        cleared || (check.state == CheckState::NotCleared && check.output.status == 1);
    if (!answered) check.state = CheckState::Failed;
}

bool clearCheckHolds(const Editor& editor) {
    const ClearCheck& check = editor.check;
    return check.state == CheckState::Cleared && check.output.ended &&
           check.map == editor.document.map;
}

void startClearDemo(Editor& editor, Game& game) {
    if (!clearCheckHolds(editor)) return;
    const script::ScriptParse parse = script::parseScript(editor.check.script);
    if (!parse.error.empty()) return;
    startTestPlay(editor, game, false, 0);
    TestRun& run = editor.run;
    run.demo = true;
    script::startPlayback(run.playback, parse.steps);
    // The script starts on the title page; test play starts with the stage.
    script::nextPassKeys(run.playback);
    // As the solver's replay reads it once the script's title pass, skipped
    // here, has presented its frame: the same milliseconds every frame, so a
    // held jump repeats on the very frame the script expects.
    platform::setGameClock(kDemoClockStart, 1);
    platform::fixActionsPerPass(platform::PassActions::Given);
    platform::setNextPassActions(script::nextPassKeys(run.playback));
}

std::string clearCheckText(const Editor& editor) {
    const ClearCheck& check = editor.check;
    char text[160] = {};
    const bool answered = check.state == CheckState::NotCleared ||
                          (check.state == CheckState::Cleared && check.output.ended);
    if (answered && check.map != editor.document.map) {
        return "changed since the clear check (C checks again)";
    }
    switch (check.state) {
        case CheckState::Running:
            std::snprintf(text, sizeof text,
                          "checking: frame %d, furthest column %d (C or Esc stops)", check.frame,
                          check.column);
            break;
        case CheckState::Cleared:
            if (!check.output.ended) {
                std::snprintf(text, sizeof text, "checking: clear found at frame %d", check.frames);
            } else {
                const std::string bound = check.proven
                                              ? ", the fewest possible"
                                              : ", none under " + std::to_string(check.lowerBound);
                std::snprintf(text, sizeof text,
                              "fastest clear found: %d frames%s, %s s (D watches)", check.frames,
                              bound.c_str(), check.seconds.c_str());
            }
            break;
        case CheckState::NotCleared:
            std::snprintf(text, sizeof text, "no clear within %d frames, furthest column %d%s",
                          check.frames, check.column,
                          check.stop == "nostates" && check.searchedAll ? " (none can clear)"
                          : check.searchedAll                           ? " (every way tried)"
                          : check.stop == "time"                        ? " (time ran out)"
                                                                        : "");
            break;
        case CheckState::Failed:
            std::snprintf(text, sizeof text, "the clear check could not finish (status %d)",
                          check.output.status);
            break;
        case CheckState::None:
            break;
    }
    return text;
}

std::string proofScriptPath(const std::string& path) {
    const std::string stem = path.ends_with(".txt") ? path.substr(0, path.size() - 4) : path;
    return stem + ".clear.txt";
}

ProofPlan planProof(const Editor& editor) {
    const Document& document = editor.document;
    if (!clearCheckHolds(editor)) {
        // A proof read from the file holds while its stage is as it was read.
        if (editor.check.state == CheckState::None && !document.proof.empty() &&
            document.map == editor.openedMap) {
            return ProofPlan{ProofPlan::Keep, document.proof, {}};
        }
        const bool claimed = !document.proof.empty() || editor.proofScriptWritten;
        return ProofPlan{claimed ? ProofPlan::Remove : ProofPlan::Keep, {}, {}};
    }
    const ClearCheck& check = editor.check;
    const std::string scriptPath = proofScriptPath(document.path);
    const std::string stageName = text::shownName(fileName(document.path));
    const std::string scriptName = text::shownName(fileName(scriptPath));
    const std::string replay = "pyoko-sim --stage-file 1=" + stageName + " " + scriptName;
    ProofPlan plan;
    plan.script =
        "# the clear check's proof for " + stageName + ": " + replay + "\n" + check.script;
    const std::string bound = check.proven ? ", proven minimum"
                                           : ", no clear can take fewer than " +
                                                 std::to_string(check.lowerBound) + " frames";
    plan.line = "cleared in " + std::to_string(check.frames) + " play frames (" + check.seconds +
                " s, " + std::to_string(check.deaths) + " deaths" + bound + "); replay: " + replay;
    return plan;
}
