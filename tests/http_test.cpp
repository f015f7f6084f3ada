// The desktop's HTTP against a real pyoko-exchange: requests answered in
// the background, the key sent as the writes need it, refusals and a dead
// address given back as they are.
#include "platform/http.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so the server inherits
// the test's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Bounds both the server's start and each request, so a hang becomes a failed check.
constexpr auto kDeadline = std::chrono::seconds(60);

// A file that cannot be opened gives an empty string, not an error.
std::string readWhole(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Polls as the game does, once a pass, until the answer is there.
platform::HttpAnswer answerOf(const platform::HttpRequest& request) {
    const int handle = platform::startHttpRequest(request);
    const auto end = Clock::now() + kDeadline;
    platform::HttpAnswer answer;
    // Polls before looking at the time, so an answer that has come is taken even at the deadline.
    // After a timeout the caller gets the last answer, with done still false.
    while (!(answer = platform::pollHttpRequest(handle)).done && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return answer;
}

// All tests here share one server, started before the first and stopped after the last. The
// folder, process id and address are static because no test object exists at either moment.
class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder =
            std::filesystem::temp_directory_path() / ("pyoko-http-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string log = (folder / "server.log").string();
        const std::string db = (folder / "exchange.sqlite").string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Sends the server's standard error to the log, which is where its address is read from.
        posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // Port 0 lets the system pick a free port, so the real one is known only from the log. The
        // nullptr ends the argument list.
        const char* arguments[] = {PYOKO_EXCHANGE_PATH, "--listen", "127.0.0.1:0", "--db",
                                   db.c_str(),          nullptr};
        ASSERT_EQ(posix_spawn(&server, PYOKO_EXCHANGE_PATH, &files, nullptr,
                              const_cast<char**>(arguments), environ),
                  0);
        posix_spawn_file_actions_destroy(&files);
        // Its first line names the port it took.
        const auto end = Clock::now() + kDeadline;
        while (address.empty() && Clock::now() < end) {
            // Reads the whole log again each time and waits for the line's newline, since a
            // half-written line could give a cut-off port. If the text is not there yet, at is
            // npos and the search for the newline fails too.
            const std::string text = readWhole(log);
            const std::size_t at = text.find("listening on http://");
            const std::size_t lineEnd = text.find('\n', at);
            if (at != std::string::npos && lineEnd != std::string::npos) {
                address = text.substr(at + 13, lineEnd - at - 13);
                while (!address.empty() && (address.back() == '/' || address.back() == '\r'))
                    address.pop_back();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_FALSE(address.empty()) << readWhole(log);
    }

    static void TearDownTestSuite() {
        // The id stays 0 if SetUpTestSuite never got as far as the spawn, and kill with 0 would
        // signal the test's own process group. Waiting for the exit keeps the folder in place
        // until the server is done with its database.
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        std::filesystem::remove_all(folder);
    }

    static std::string data(const std::string& name) {
        return readWhole(std::string(PYOKO_TEST_DATA) + "/" + name);
    }

    static inline std::filesystem::path folder;
    static inline pid_t server = 0;
    static inline std::string address;
    const std::string key = "0123456789abcdef0123456789abcdef-http-test";
};

TEST_F(HttpTest, PublishesListsAndHasARunVerified) {
    std::string link = data("warp-run.link");
    // Keeps the first line only, so the newline does not end up in the stage's JSON.
    link = link.substr(0, link.find('\n'));
    const std::string clear = data("warp-run-clear.txt");
    const platform::HttpAnswer published = answerOf(
        {"POST", address + "/api/stages",
         nlohmann::json{{"stage", link}, {"name", "Warp"}, {"recording", clear}}.dump(), key});
    ASSERT_EQ(published.error, "");
    ASSERT_EQ(published.status, 201) << published.body;
    // The server chooses the id, and the run requests below need it in their paths. A missing
    // field makes at() throw, which fails the test.
    const std::string id = nlohmann::json::parse(published.body).at("id").get<std::string>();

    const platform::HttpAnswer listed = answerOf({"GET", address + "/api/stages?sort=new", "", ""});
    ASSERT_EQ(listed.status, 200);
    EXPECT_NE(listed.body.find("\"Warp\""), std::string::npos) << listed.body;

    const platform::HttpAnswer run = answerOf({"POST", address + "/api/stages/" + id + "/runs",
                                               nlohmann::json{{"recording", clear}}.dump(), key});
    ASSERT_EQ(run.status, 201) << run.body;
    EXPECT_GT(nlohmann::json::parse(run.body).at("time_ms").get<long>(), 0);

    // Cut short, the run no longer clears: refused with the reason.
    const platform::HttpAnswer refused =
        answerOf({"POST", address + "/api/stages/" + id + "/runs",
                  nlohmann::json{{"recording", clear.substr(0, clear.size() / 2)}}.dump(), key});
    // The server read the request but did not accept the run, so this arrives as an ordinary
    // answer with a status and a JSON reason.
    EXPECT_EQ(refused.status, 422);
    EXPECT_FALSE(nlohmann::json::parse(refused.body).at("error").get<std::string>().empty());

    // A write without the key is the server's to refuse, not ours to send.
    const platform::HttpAnswer keyless =
        answerOf({"POST", address + "/api/stages/" + id + "/runs",
                  nlohmann::json{{"recording", clear}}.dump(), ""});
    // Integer division accepts any status from 400 to 499, and rules out the 0 of a request that
    // got no answer.
    EXPECT_EQ(keyless.status / 100, 4);
}

TEST_F(HttpTest, NoServerIsAnErrorInWords) {
    // Port 1 is never an exchange; a file is no web address.
    const platform::HttpAnswer answer = answerOf({"GET", "http://127.0.0.1:1/api/stages", "", ""});
    // Status 0 means no HTTP answer came at all; the reason is then in error, not in body.
    EXPECT_EQ(answer.status, 0);
    EXPECT_FALSE(answer.error.empty());
    const platform::HttpAnswer notWeb = answerOf({"GET", "file:///etc/passwd", "", ""});
    EXPECT_EQ(notWeb.status, 0);
    // An empty body shows that nothing of the local file was handed back.
    EXPECT_EQ(notWeb.body, "");
}

}  // namespace
