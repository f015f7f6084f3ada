// The network as a test scripts it: requests are kept as the game started
// them and answered only when the test says, so a test can look at the game
// while an answer is still on its way.
#include "platform/http.h"

#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/pass_input.h"

namespace {

struct ScriptedNetwork {
    std::vector<platform::HttpRequest> requests;
    std::vector<platform::HttpAnswer> answers;  // done once answered
    std::vector<bool> forgotten;
};

ScriptedNetwork network;

void answer(std::size_t index, platform::HttpAnswer given) {
    if (index >= network.answers.size()) return;
    given.done = true;
    network.answers[index] = std::move(given);
}

}  // namespace

namespace headless {

const std::vector<platform::HttpRequest>& httpRequestsStarted() { return network.requests; }

void answerHttpRequest(std::size_t index, int status, std::string body) {
    answer(index, {true, status, std::move(body), {}});
}

void failHttpRequest(std::size_t index, std::string error) {
    answer(index, {true, 0, {}, std::move(error)});
}

namespace detail {
void resetHttp() { network = ScriptedNetwork{}; }
}  // namespace detail

}  // namespace headless

namespace platform {

int startHttpRequest(const HttpRequest& request) {
    network.requests.push_back(request);
    network.answers.emplace_back();
    network.forgotten.push_back(false);
    return static_cast<int>(network.requests.size());
}

HttpAnswer pollHttpRequest(int handle) {
    const auto index = static_cast<std::size_t>(handle - 1);
    if (handle < 1 || index >= network.answers.size() || network.forgotten[index])
        return HttpAnswer{true, 0, {}, "no such request"};
    if (!network.answers[index].done) return HttpAnswer{};
    network.forgotten[index] = true;
    return network.answers[index];
}

void forgetHttpRequest(int handle) {
    const auto index = static_cast<std::size_t>(handle - 1);
    if (handle >= 1 && index < network.forgotten.size()) network.forgotten[index] = true;
}

}  // namespace platform
