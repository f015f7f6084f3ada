// The entry point in a browser. A page may not loop on its own, so the
// browser calls one pass of the frame loop at a time, from its animation
// frames: the game's, or the stage editor's when the page's address asks
// for it (app/page_request.h).
#include <string>
#include <vector>

#include "app/page_recording.h"
#include "app/page_request.h"
#include "editor/editor.h"
#include "editor/open_file.h"
#include "editor/save.h"
#include "game/game.h"
#include "game/ghost.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "script/script.h"
#include "stage/layouts.h"
#include "stage/stage_credit.h"
#include "stage/stage_text.h"
#include "title/best_times.h"

namespace {

namespace page = platform::page;

// Everything in the game is counted in frames, so passes come 60 times a
// second whatever the display's rate: on a 120 or 144 Hz display the
// animation frames that come too early are skipped. The deadlines advance by
// exactly 1/60 s, so the pace does not drift with the frames' jitter.
constexpr double kPassMs = 1000.0 / 60.0;
// An animation frame this close before the deadline already counts: a 60 Hz
// display's frames jitter around it and must not be skipped.
constexpr double kEarlyMs = kPassMs / 4.0;
// Further behind than this (after the 5 s wait, a hidden tab) the deadlines
// restart from now instead of rushing the missed passes out.
constexpr double kMaxBehindMs = 4.0 * kPassMs;

Game game{};
double deadline = 0.0;  // 0 until the first pass
int passesRun = 0;
bool editing = false;
Editor editor;

// Each pass presents what the pass before drew, so the second shows the
// first picture. The page hears of it: it notes the time since navigation
// (which the browser test reports) and gets on with what can wait until the
// game is up.
constexpr int kFirstPicturePass = 2;

// A ghost chosen in the page (web/index.html), taken on the title page: its
// run is worked out as the desktop's --ghost does before the first pass, so
// the loop starts over as at program start, keeping the player's best times.
// The page hears how it went. A recording names the stage files and links it
// was played on by their SHA-256, which the page's shared stage is named by
// too, as the desktop's --stage-link names it; the browser reckons it (only
// on a secure page: https, or this machine).
Game startedGame{};
constexpr std::int64_t kGhostClockStart = 10000000;  // pyoko-sim's default
// The shared stage's link text; empty when the page plays the built-in stages.
std::string sharedLinkText;
// Played on the game clock and recorded: a stage of a stage exchange, whose
// runs the page may send to be verified (app/page_recording.h).
bool recordingRuns = false;

// The stages a ghost's script must have been recorded with: the shared one,
// or none when the page plays the built-in stages. False while the shared
// stage's SHA-256 is still being reckoned.
bool pageStages(std::vector<script::RecordedStageFile>& stages) {
    stages.clear();
    if (sharedLinkText.empty()) return true;
    std::string sha256;
    if (!page::sharedStageSha256(sha256)) return false;
    stages.push_back({1, true, sharedLinkText, sha256});
    return true;
}

void takeGhost() {
    std::vector<script::RecordedStageFile> stages;
    std::string text;
    if (!pageStages(stages) || !page::takeGhostScript(text)) return;
    script::ScriptParse script = script::parseScript(text);
    if (script.error.empty() && !script.stageFiles.empty() && !stages.empty() &&
        stages[0].sha256.empty()) {
        script.error =
            "this page cannot check the stage it was recorded with (browsers reckon "
            "a SHA-256 only on an https page)";
    }
    if (script.error.empty()) script.error = script::stageFilesMismatch(script.stageFiles, stages);
    if (!script.error.empty()) {
        forgetGhost();
        page::tellGhost("Ghost not raced: " + script.error);
        return;
    }
    const bool ready = prepareGhost(script.steps, kGhostClockStart, startedGame);
    // The table stays: the page's earlier clears still count.
    const BestTimes best = game.best;
    game = startedGame;
    game.best = best;
    deadline = 0.0;
    if (recordingRuns) startPageRecording();
    page::tellGhost(ready ? "Ghost ready: start its stage"
                          : "Ghost not raced: the script starts no run of a stage");
}

// The one stage the page's editor saves: the browser keeps it.
std::string keptStagePath() { return std::string(page::kKeptFolder) + "/pyoko-stage.txt"; }

// The stage the editor opens: the link's, a built-in one, or the kept one.
// Either of the first two replaces the kept one when saved, as the page
// says, so the save expects to find what is kept now (or nothing), not the
// link's text: neither is asked about as another program's change.
Document replacingKeptStage(Document document) {
    std::string kept;
    document.onDisk = readWhole(document.path, kept) == 0;
    document.diskText = document.onDisk ? std::move(kept) : std::string();
    return document;
}

Document pageDocument(const PageRequest& request) {
    const std::string path = keptStagePath();
    if (request.shared && request.stage.problem.empty()) {
        std::string text;
        for (const std::string& comment : request.stage.comments) text += ";" + comment + "\n";
        Document document =
            documentOfText(path, text + stageText(request.stage.map), request.stage.map);
        document.written = false;
        return replacingKeptStage(std::move(document));
    }
    if (request.fromStage != 0) {
        return replacingKeptStage(newDocument(path, builtinStages[request.fromStage - 1]));
    }
    Document document;
    std::string error;
    if (openDocument(path, 0, document, error)) return document;
    page::notePage("fault", "The stage kept in this browser cannot be read (" + error +
                                "): an empty stage instead; saving replaces it");
    return newDocument(path, emptyStageWithFloor());
}

bool runPass() { return editing ? runEditorPass(editor, game) : runLoopPass(game); }

// The recording names the shared stage once its SHA-256 is known; without
// it the recording is a plain script, which the exchange replays on the
// stage it is sent for.
void answerRecordingRequest() {
    if (!recordingRuns || !page::recordingWanted()) return;
    std::vector<script::RecordedStageFile> stages;
    if (!pageStages(stages) || (!stages.empty() && stages[0].sha256.empty())) stages.clear();
    page::giveRecording(pageRecordingText(stages));
}

void runPaced() {
    if (!editing && game.state == Title) takeGhost();
    answerRecordingRequest();
    const double now = page::nowMs();
    if (deadline != 0.0 && now < deadline - kEarlyMs) return;
    deadline =
        (deadline == 0.0 || now > deadline + kMaxBehindMs) ? now + kPassMs : deadline + kPassMs;
    if (!runPass()) {
        page::stopPasses();
        endGame();
        // The page says so, or an ended game would look like a hung one; a
        // closed editor gives way to the game.
        if (editing) {
            page::tellEditorClosed();
        } else {
            page::tellGameEnded();
        }
    } else {
        if (recordingRuns) recordPagePass();
        if (++passesRun == kFirstPicturePass) page::tellFirstPicture();
    }
}

}  // namespace

int main() {
    page::restoreKeptFiles();
    const PageRequest request = readPageRequest(platform::pageAddress());
    if (request.shared && !request.stage.problem.empty()) {
        page::notePage("fault", "The stage in this link cannot be read (" + request.stage.problem +
                                    "): the built-in stages instead");
    }
    editing = request.edit;
    if (editing) {
        page::notePage("edit", "");
        editor = makeEditor(pageDocument(request));
    } else if (request.shared && request.stage.problem.empty()) {
        runStages[0] = request.stage.map;
        runStageCredits[0] = creditOf(request.stage.comments);
        sharedLinkText = request.linkText;
        page::reckonSharedStageSha256(sharedLinkText);
        page::notePage("shared", creditLine(runStageCredits[0]));
    }
    if (startGame(game) != 0) return -1;
    startedGame = game;
    // Only a stage of an exchange is played on the game clock and recorded:
    // everything else plays as it always has.
    recordingRuns = !editing && page::exchangeStagePlayed();
    if (recordingRuns) startPageRecording();
    if (editing) platform::beginEditing();
    page::runPassesOnAnimationFrames(runPaced);
    return 0;
}
