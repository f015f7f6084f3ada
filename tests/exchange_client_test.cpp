// pyoko --exchange on the headless backend, the network answered by the
// test: the list, a stage played from it, the run sent and the answer shown.
#include "app/exchange_client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/exchange_answers.h"
#include "platform/headless/headless.h"
#include "script/playback.h"
#include "script/recorded_stages.h"
#include "sim/program_start.h"
#include "title/best_times.h"
#ifdef PYOKO_VERIFY_RUNS
#include "exchange/verify.h"
#endif

namespace {

std::string readData(const std::string& name) {
    std::ifstream file(std::string(PYOKO_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string kList =
    R"({"stages": [{"id": "aaaa", "name": "Old one", "author": "Kei", "plays": 3, "clears": 1},)"
    R"( {"id": "bbbb", "name": "Warp and run", "author": "Ana", "plays": 12, "clears": 4}], "page": 1})";

bool drew(const std::string& text) {
    for (const headless::DrawnText& drawn : headless::textsDrawn()) {
        if (drawn.text.find(text) != std::string::npos) return true;
    }
    return false;
}

class ExchangeClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::resetToProgramStart();
        ASSERT_EQ(startGame(game), 0);
        client = startExchangeClient("http://exchange.test/", "k3y", 10000000);
    }

    const platform::HttpRequest& request(std::size_t index) {
        return headless::httpRequestsStarted().at(index);
    }

    bool pass(int menuKeys = 0) {
        headless::pressMenuKeys(menuKeys);
        headless::clearRecords();
        return runExchangePass(client, game);
    }

    // The list shown, the second stage chosen and its text sent: the next
    // pass is the run's first, on the title page.
    void playSecondStage() {
        ASSERT_TRUE(pass());
        headless::answerHttpRequest(0, 200, kList);
        ASSERT_TRUE(pass(platform::MenuDown));
        ASSERT_TRUE(pass(platform::MenuEnter));
        ASSERT_EQ(request(1).url, "http://exchange.test/api/stages/bbbb");
        const nlohmann::json stage = {{"id", "bbbb"}, {"stage", link}};
        headless::answerHttpRequest(1, 200, stage.dump());
        ASSERT_TRUE(pass());
        ASSERT_EQ(client.step, ClientStep::Playing);
    }

    Game game{};
    ExchangeClient client;
    std::string link = readData("warp-run.link").substr(0, readData("warp-run.link").find('\n'));
};

TEST_F(ExchangeClientTest, ListsNewestFirstAndChoosesWithTheArrows) {
    EXPECT_EQ(request(0).method, "GET");
    EXPECT_EQ(request(0).url, "http://exchange.test/api/stages?sort=new");
    EXPECT_EQ(request(0).bearerKey, "");
    // Nothing waits on the answer: passes go on drawn while it is away.
    for (int waiting = 0; waiting < 3; ++waiting) ASSERT_TRUE(pass());
    EXPECT_TRUE(drew("一覧を読み込み中"));
    headless::answerHttpRequest(0, 200, kList);
    ASSERT_TRUE(pass(platform::MenuDown | platform::MenuDown));
    EXPECT_TRUE(drew("Warp and run"));
    EXPECT_TRUE(drew("12"));
    EXPECT_EQ(client.chosen, 1);
    ASSERT_TRUE(pass(platform::MenuDown));  // already the last
    EXPECT_EQ(client.chosen, 1);
    ASSERT_TRUE(pass(platform::MenuUp));
    EXPECT_EQ(client.chosen, 0);
    EXPECT_FALSE(pass(platform::MenuEscape));
}

TEST_F(ExchangeClientTest, FailuresAreShownInWords) {
    struct Case {
        platform::HttpAnswer answer;
        const char* shown;
    };
    const Case cases[] = {
        {{true, 0, "", "Could not connect to server"}, "Could not connect to server"},
        {{true, 503, R"({"error": "the database cannot be reached"})", ""},
         "the database cannot be reached"},
        {{true, 200, "<html>not an exchange</html>", ""}, "ステージの一覧が読めません"},
    };
    for (const Case& each : cases) {
        SetUp();
        if (each.answer.error.empty()) {
            headless::answerHttpRequest(0, each.answer.status, each.answer.body);
        } else {
            headless::failHttpRequest(0, each.answer.error);
        }
        ASSERT_TRUE(pass());
        EXPECT_TRUE(drew(each.shown)) << each.shown;
        EXPECT_EQ(client.step, ClientStep::Choosing);
    }
}

// The run's keys, from program start on the fetched stage, go to the
// exchange as a recording that replays exactly: the keys the player held,
// pass by pass, under a header naming the stage.
TEST_F(ExchangeClientTest, PlaysTheChosenStageAndSubmitsItsRecording) {
    playSecondStage();
    EXPECT_EQ(request(2).method, "POST");
    EXPECT_EQ(request(2).url, "http://exchange.test/api/stages/bbbb/plays");
    const script::ScriptParse clear = script::parseScript(readData("warp-run-clear.txt"));
    ASSERT_EQ(clear.error, "");
    script::Playback keys;
    script::startPlayback(keys, clear.steps);
    long passes = 0;
    while (client.step == ClientStep::Playing && passes < 2000) {
        headless::setHeldKeys(script::nextPassKeys(keys));
        ASSERT_TRUE(pass());
        ++passes;
    }
    ASSERT_EQ(client.step, ClientStep::Submitting);
    // The player saw the clear the keys make on the fetched stage.
    EXPECT_LT(game.best.times[0][0], kUnsetTime);
    const platform::HttpRequest& run = request(3);
    EXPECT_EQ(run.method, "POST");
    EXPECT_EQ(run.url, "http://exchange.test/api/stages/bbbb/runs");
    EXPECT_EQ(run.bearerKey, "k3y");

    const auto body = nlohmann::json::parse(run.body);
    const auto seenMs = std::llround(static_cast<double>(game.best.times[0][0]) * 1000.0);
    const script::ScriptParse sent = script::parseScript(body.at("recording").get<std::string>());
    ASSERT_EQ(sent.error, "");
    const script::RecordedStageFile stage = script::recordedStageFile(1, true, link, link);
    EXPECT_EQ(script::stageFilesMismatch(sent.stageFiles, {stage}), "");
    script::Playback played;
    script::startPlayback(played, sent.steps);
    script::startPlayback(keys, clear.steps);
    for (long at = 0; at < passes; ++at) {
        ASSERT_EQ(script::nextPassKeys(played), script::nextPassKeys(keys)) << "pass " << at;
    }
    EXPECT_EQ(script::nextPassKeys(played), 0);

    // The verdict is shown, and the list asked for again with its new counts.
    headless::answerHttpRequest(
        3, 201, R"({"id": 7, "cleared": true, "time_ms": 4317, "deaths": 2, "frames": 259})");
    ASSERT_TRUE(pass());
    EXPECT_TRUE(drew("検証済み: 4.317秒 死亡2回"));
    EXPECT_EQ(request(4).url, "http://exchange.test/api/stages?sort=new");

#ifdef PYOKO_VERIFY_RUNS
    // The exchange's own replay (which starts the game afresh) clears it in
    // the time the player saw.
    const exchange::Verdict verdict =
        exchange::verifyRun({link, ""}, body.at("recording").get<std::string>());
    EXPECT_EQ(verdict.refusal, "");
    EXPECT_EQ(verdict.timeMs, seenMs);
#endif
}

TEST_F(ExchangeClientTest, ARefusedRunIsShownWithItsReason) {
    playSecondStage();
    headless::setHeldKeys(headless::HeldSpace);
    ASSERT_TRUE(pass());
    headless::setHeldKeys(headless::HeldBackspace);  // back to the title page: the run ends
    ASSERT_TRUE(pass());
    headless::setHeldKeys(0);
    ASSERT_TRUE(pass());
    ASSERT_EQ(client.step, ClientStep::Submitting);
    headless::answerHttpRequest(3, 422, R"({"error": "the recording does not clear the stage"})");
    ASSERT_TRUE(pass());
    EXPECT_TRUE(drew("the recording does not clear the stage"));
}

TEST_F(ExchangeClientTest, EscapeLeavesTheStageUnsentAndTheListStays) {
    playSecondStage();
    headless::setHeldKeys(headless::HeldEscape);
    ASSERT_TRUE(pass());
    headless::setHeldKeys(0);
    EXPECT_EQ(client.step, ClientStep::Choosing);
    ASSERT_TRUE(pass());
    EXPECT_TRUE(drew("Warp and run"));
    EXPECT_EQ(headless::httpRequestsStarted().size(), 3U);  // list, stage, play count
}

}  // namespace
