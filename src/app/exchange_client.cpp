/*
 * Drives the exchange as a state machine stepped once a pass: Listing, Choosing, Fetching,
 * Playing, Submitting, then Listing again. Outside Playing, runExchangePass shows the list, polls
 * the one request in client.request and handles the menu keys; client.step tells what the answer
 * to that request means. While Playing, playPass runs the game loop instead and appends each
 * pass's keys to the recording. Failures and a player's Escape out of a wait or a run go through
 * backToList, which drops the pending request.
 */
#include "app/exchange_client.h"

#include <algorithm>
#include <utility>

#include "app/exchange_screen.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "script/recorded_stages.h"
#include "stage/stage_file.h"

#ifndef PYOKO_VERSION
#define PYOKO_VERSION "unknown"
#endif

namespace {

int startRequest(const ExchangeClient& client, const char* method, const std::string& path,
                 std::string body = {}) {
    // The key goes out only with calls other than GET, so listing and fetching stages never send
    // it.
    const bool writes = std::string(method) != "GET";
    return platform::startHttpRequest(
        {method, exchangeUrl(client.address, path), std::move(body), writes ? client.key : ""});
}

// Leaves client.message alone, so the outcome of a submitted run stays set while the list is
// fetched again.
void askForList(ExchangeClient& client) {
    client.step = ClientStep::Listing;
    client.request = startRequest(client, "GET", "/api/stages?sort=new");
}

void backToList(ExchangeClient& client, std::string message) {
    // Without forgetting the request, its handle would be lost when the field is zeroed; 0 itself
    // means that nothing is pending.
    if (client.request != 0) platform::forgetHttpRequest(client.request);
    client.request = 0;
    client.step = ClientStep::Choosing;
    client.message = std::move(message);
}

// From program start, as the exchange replays it: stage 1 is the fetched
// stage, the game is on the title page and the clock reads as it does on a
// fresh start with --record.
void startRun(ExchangeClient& client, Game& game, const std::string& stageText) {
    std::string error;
    std::vector<ChosenStage> chosen;
    // Done before the game is touched: a stage that is refused returns to the list with the reason
    // and no reset.
    if (!useStages({}, {"1=" + stageText}, error, &chosen)) {
        backToList(client, "このステージは遊べません: " + error);
        return;
    }
    std::vector<script::RecordedStageFile> files;
    files.reserve(chosen.size());
    for (const ChosenStage& stage : chosen) {
        files.push_back(
            script::recordedStageFile(stage.stage, stage.link, stage.name, stage.contents));
    }
    // The header carries the same clockStart that the game clock is set to below. The two must
    // agree, or a replay would start from another time than the run did.
    client.header = script::recordingHeader(PYOKO_VERSION, client.clockStart, files);
    client.runs = script::KeyRuns{};
    client.lines.clear();
    client.leftTitle = false;
    client.backOnTitle = false;
    resetGameToProgramStart();
    game = freshGame();
    platform::setGameClock(client.clockStart, 0);
    platform::fixActionsPerPass(platform::PassActions::Live);
    // The pass counter is taken as it stands now, so passes counted before the run are not
    // recorded as part of it.
    client.passesDone = platform::passesStarted();
    client.message.clear();
    client.step = ClientStep::Playing;
    // Counted as the page counts opening a stage; nothing waits on it.
    platform::forgetHttpRequest(
        startRequest(client, "POST", "/api/stages/" + client.stageId + "/plays"));
}

void submitRun(ExchangeClient& client) {
    // Must come before runBody, which copies client.lines: the last stretch of keys is still in
    // client.runs until it is closed.
    script::closeRun(client.runs, client.lines);
    client.step = ClientStep::Submitting;
    client.request = startRequest(client, "POST", "/api/stages/" + client.stageId + "/runs",
                                  runBody(client.header + client.lines));
}

bool playPass(ExchangeClient& client, Game& game) {
    const bool going = runLoopPass(game);
    // Keys are added only when the platform's pass counter has moved, so a loop call that starts
    // no pass adds nothing. This comes before the look at going, so the pass that ends the loop is
    // recorded too.
    if (platform::passesStarted() != client.passesDone) {
        client.passesDone = platform::passesStarted();
        script::addPass(client.runs, platform::passActions(), client.lines);
    }
    if (!going) {
        // Escape leaves the stage for the list; a closed window ends it all.
        if ((platform::actionsHeld() & platform::Quit) == 0) return false;
        backToList(client, "やめました");
        return true;
    }
    // The title page records a clear in the best-times table on its first
    // frame back, and that table is what the replay reads: that frame is
    // the run's last.
    if (client.backOnTitle) {
        submitRun(client);
        return true;
    }
    // The run begins on the title page, so Title counts as the end only after Play has been seen.
    // The flag set here is tested above on the next call: if pass 500 returns to the title, pass
    // 501 is recorded and then the run is submitted. Only the state is looked at, so a return
    // without a clear is submitted as well.
    if (game.state == Play) client.leftTitle = true;
    if (client.leftTitle && game.state == Title) client.backOnTitle = true;
    return true;
}

// What came back for the request under way, acted on; nothing until then.
void takeAnswer(ExchangeClient& client, Game& game) {
    if (client.request == 0) return;
    const platform::HttpAnswer answer = platform::pollHttpRequest(client.request);
    if (!answer.done) return;
    // Zeroed before the answer is acted on, because the handlers below may start a new request and
    // store its handle here. The step is saved for a like reason: backToList overwrites it.
    client.request = 0;
    const ClientStep step = client.step;
    std::string failure = failureWords(answer);
    if (!failure.empty()) {
        backToList(client, std::move(failure));
        if (step == ClientStep::Submitting) askForList(client);
        return;
    }
    std::string error;
    std::string words;
    switch (step) {
        case ClientStep::Listing:
            if (readStageList(answer.body, client.stages, error)) {
                // Keeps the cursor inside the new list: with 3 stages a cursor of 4 becomes 2, and
                // with none it becomes -1, which the next line lifts to 0.
                client.chosen = std::min(client.chosen, static_cast<int>(client.stages.size()) - 1);
                client.chosen = std::max(client.chosen, 0);
            }
            client.step = ClientStep::Choosing;
            if (!error.empty()) client.message = error;
            break;
        case ClientStep::Fetching:
            if (readStageText(answer.body, words, error)) {
                startRun(client, game, words);
            } else {
                backToList(client, error);
            }
            break;
        case ClientStep::Submitting:
            client.message = readVerifiedRun(answer.body, words, error) ? words : error;
            askForList(client);  // its plays and clears have changed
            break;
        default:
            break;
    }
}

void chooseWithKeys(ExchangeClient& client, int keys) {
    const int count = static_cast<int>(client.stages.size());
    if (count == 0) return;
    if ((keys & platform::MenuUp) && client.chosen > 0) --client.chosen;
    if ((keys & platform::MenuDown) && client.chosen < count - 1) ++client.chosen;
    if (keys & platform::MenuEnter) {
        // Kept apart from the list because the calls that count the play and submit the run use it
        // later. The cursor keys are handled first, so Down and Enter in one pass fetch the lower
        // stage.
        client.stageId = client.stages[static_cast<std::size_t>(client.chosen)].id;
        client.step = ClientStep::Fetching;
        client.message.clear();
        client.request = startRequest(client, "GET", "/api/stages/" + client.stageId);
    }
}

}  // namespace

ExchangeClient startExchangeClient(std::string address, std::string key, std::int64_t clockStart) {
    ExchangeClient client;
    client.address = std::move(address);
    client.key = std::move(key);
    client.clockStart = clockStart;
    // Comes last, since the request is built from the address set above.
    askForList(client);
    return client;
}

bool runExchangePass(ExchangeClient& client, Game& game) {
    if (client.step == ClientStep::Playing) return playPass(client, game);
    // Shows what the previous pass drew; the picture drawn at the end of this pass waits for the
    // next present. Messages are processed before the menu keys are read.
    if (platform::present() != 0) return false;
    if (platform::processMessages() != 0) return false;
    if (platform::clearDrawTarget() != 0) return false;
    const int keys = platform::menuKeysPressed();
    takeAnswer(client, game);
    if (client.step == ClientStep::Playing) return true;  // its first pass is the next
    if (keys & platform::MenuEscape) {
        // Out of the list; out of a wait, back to the list.
        if (client.step == ClientStep::Choosing || client.step == ClientStep::Listing) return false;
        backToList(client, "やめました");
    } else if (client.step == ClientStep::Choosing) {
        chooseWithKeys(client, keys);
    }
    drawExchangeScreen(client);
    return true;
}

int runExchange(std::string address, std::string key, std::int64_t clockStart) {
    Game game{};
    if (startGame(game) != 0) return -1;
    ExchangeClient client = startExchangeClient(std::move(address), std::move(key), clockStart);
    while (runExchangePass(client, game)) {
    }
    endGame();
    return 0;
}
