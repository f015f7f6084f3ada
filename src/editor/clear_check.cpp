#include "editor/clear_check.h"

#include <cstdio>

#include "editor/actions.h"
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

// The clearing script saved beside the file, while the file's proof line
// names it and the stage is still as the file had it; empty when none.
std::string savedProofScript(const Editor& editor) {
    const Document& document = editor.document;
    if (document.proof.empty() || document.map != editor.openedMap) return {};
    std::string path = proofScriptPath(document.path);
    if (!document.proof.ends_with(" " + text::shownName(fileName(path)))) return {};
    return path;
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
    script::ScriptParse parse;
    if (clearCheckHolds(editor)) {
        parse = script::parseScript(editor.check.script);
    } else if (const std::string saved = savedProofScript(editor); !saved.empty()) {
        parse = script::readScriptFile(saved);
    } else {
        showNote(editor, "見られるクリアがありません (C で確認)");
        return;
    }
    if (!parse.error.empty()) {
        showNote(editor, "保存したクリアが読めません");
        return;
    }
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

std::vector<std::string> clearCheckPhrases(const Editor& editor) {
    const ClearCheck& check = editor.check;
    const bool answered = check.state == CheckState::NotCleared ||
                          (check.state == CheckState::Cleared && check.output.ended);
    if (answered && check.map != editor.document.map) {
        return {"クリア確認のあとで変えました", "(C でもう一度確認)"};
    }
    const std::string frames = std::to_string(check.frames) + "フレーム";
    const std::string reached = "ひよこが届いたのは列" + std::to_string(check.column) + "まで";
    switch (check.state) {
        case CheckState::Running:
            return {"確認中: " + std::to_string(check.frame) + "フレーム目",
                    "ひよこは列" + std::to_string(check.column) + "まで", "(C か Esc で中止)"};
        case CheckState::Cleared:
            if (!check.output.ended) return {"確認中: " + frames + "のクリアが見つかりました"};
            return {"いちばん速いクリア: " + frames + " (" + check.seconds + "秒)",
                    check.proven
                        ? "これより速いクリアはありません"
                        : std::to_string(check.lowerBound) + "フレームより速いクリアはありえません",
                    "(D で見る)"};
        case CheckState::NotCleared:
            // Only a search that tried every way and ran out of them proves
            // the stage cannot be cleared at all.
            if (check.searchedAll && check.stop == "nostates") {
                return {"クリアできないステージです", "どう動いてもゴールに届きません", reached};
            }
            if (check.searchedAll) {
                return {frames + "以内のクリアはありません",
                        "もっと長くかければクリアできるかもしれません", reached};
            }
            return {(check.stop == "time" ? "時間切れ: " : "") + frames +
                        "以内のクリアは見つかりませんでした",
                    "調べきれていないので、クリアできるかもしれません", reached};
        case CheckState::Failed:
            return {"クリア確認が最後までできませんでした",
                    "(終了コード " + std::to_string(check.output.status) + ")"};
        case CheckState::None:
            break;
    }
    return {};
}

std::string clearCheckText(const Editor& editor) {
    std::string text;
    for (const std::string& phrase : clearCheckPhrases(editor)) {
        text += (text.empty() ? "" : " ") + phrase;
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
