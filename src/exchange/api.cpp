/*
 * Answers the exchange's API calls. handleApi spends the caller's address allowance first, then
 * route splits the target and picks one handler by path and method. Handlers that need a key call
 * identify before anything else, so a body is read and a recording replayed only for a key within
 * its own limit. A run is stored with the time, deaths and frames its replay gave, not with
 * figures from the client.
 */
#include "exchange/api.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "exchange/keys.h"
#include "exchange/query_string.h"
#include "exchange/request_body.h"
#include "script/sha256.h"

namespace exchange {
namespace {

using Json = nlohmann::json;

constexpr int kDefaultBoardSize = 10;
// This and kLastPage are also spelled out in the refusal texts of board and listStages, and the
// length tests there (3 and 5 digits) must grow with them.
constexpr int kLargestBoard = 100;
constexpr int kLastPage = 10000;
// In bytes, so fewer characters when the text is not ASCII.
constexpr std::size_t kLongestQuery = 160;

std::string dumped(const Json& json) {
    // Every string in the store came in as valid JSON, hence valid UTF-8;
    // should one not be, it is shown with U+FFFD rather than failing.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ApiResponse reply(int status, const Json& json) { return {status, dumped(json)}; }

ApiResponse refusal(int status, const std::string& error) {
    return reply(status, Json{{"error", error}});
}

// 503 sets a fault of the store apart from the 4xx refusals of a caller's request.
ApiResponse storeFailure(const std::string& error) {
    return refusal(503, "the database is not available: " + error);
}

// The parts of /api/... between slashes.
std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        // Empty parts are dropped, so "/api//stages/" gives the same two parts as "/api/stages".
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// A stage id is hex digits only, so no id can be anything else.
bool plausibleStageId(const std::string& id) {
    // Lower case only: an id with "A" to "F" is refused without asking the database.
    return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Json stageSummary(const StageRecord& stage) {
    return Json{
        {"id", stage.id},       {"name", stage.name},     {"author", stage.authorName},
        {"plays", stage.plays}, {"clears", stage.clears}, {"published_at", stage.publishedAt}};
}

// Recordings go out with the board only; showStage leaves them out of its best runs.
Json runJson(const RunRecord& run, bool withRecording) {
    Json json{{"id", run.id},         {"time_ms", run.timeMs},  {"deaths", run.deaths},
              {"frames", run.frames}, {"name", run.playerName}, {"submitted_at", run.submittedAt}};
    if (withRecording) json["recording"] = run.recording;
    return json;
}

// The caller's key, registered on first use; its hash in `keyHash`.
std::optional<ApiResponse> identify(Api& api, const ApiRequest& request, std::string& keyHash) {
    std::string problem;
    const std::string key = bearerKey(request.authorization, problem);
    if (key.empty()) return refusal(401, problem);
    keyHash = script::sha256Hex(key);
    // Counted before the store is touched, so a key over its limit costs no database call. From
    // here on the hash stands for the caller, and the key itself goes no further.
    if (!api.perKey.allow(keyHash)) return refusal(429, "too many calls with this key; wait");
    std::string error;
    if (!api.store.registerKey(keyHash, error)) return storeFailure(error);
    return std::nullopt;
}

ApiResponse publish(Api& api, const ApiRequest& request) {
    std::string keyHash;
    // A value here is the refusal to send; an empty optional means go on, with keyHash filled in.
    if (auto refused = identify(api, request, keyHash)) return *refused;
    const PublishBody body = readPublishBody(request.body);
    if (!body.problem.empty()) return refusal(400, body.problem);
    const PublishedStage& stage = body.stage;
    const std::string& name = body.name;
    const std::string& recording = body.recording;

    // A stage is accepted only with proof that it can be finished: the replay must end in a clear,
    // and its figures become the author's run below.
    const Verdict verdict = verifyRun(stage.replay, recording, api.replayLimits);
    if (!verdict.cleared) {
        return refusal(422, "the author's recording does not prove the stage: " + verdict.refusal);
    }
    std::string error;
    bool created = false;
    // The empty field is the author's name: a stage is stored with the key's hash, and the name is
    // joined from the keys when it is read.
    const StageRecord record{
        stage.id, stage.replay.linkText, stage.replay.fileText, name, keyHash, {}, recording};
    // The author's clear is the board's first run.
    RunRecord run{0,         stage.id,       keyHash,        {},
                  recording, verdict.timeMs, verdict.deaths, verdict.frames};
    if (!api.store.publishStage(record, run, created, error)) return storeFailure(error);
    // A stage already there and not withdrawn is left as it was and answered 200; 201 is for one
    // newly stored or published again after a withdrawal.
    if (!created) return reply(200, Json{{"id", stage.id}, {"existing", true}});
    return reply(201, Json{{"id", stage.id}});
}

ApiResponse listStages(Api& api, const Target& target) {
    StageQuery query;
    // A parameter not sent reads as empty, so "?sort=" and no sort at all both list the newest
    // first.
    const auto parameter = [&](const char* name) {
        const auto found = target.parameters.find(name);
        return found == target.parameters.end() ? std::string() : found->second;
    };
    const std::string sort = parameter("sort");
    if (sort.empty() || sort == "new") {
        query.order = StageOrder::Newest;
    } else if (sort == "played") {
        query.order = StageOrder::MostPlayed;
    } else if (sort == "hardest") {
        query.order = StageOrder::Hardest;
    } else {
        return refusal(400, "sort is new, played or hardest");
    }
    query.nameContains = parameter("q");
    if (query.nameContains.size() > kLongestQuery) return refusal(400, "q is too long");
    if (!isPlainText(query.nameContains)) {
        return refusal(400, "q must be UTF-8 without control characters");
    }
    if (const std::string page = parameter("page"); !page.empty()) {
        // The length is tested first: five digits fit an int, so std::stoi cannot throw. "10000"
        // passes; "10001" and "-1" are refused.
        if (page.size() > 5 || page.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(page) > kLastPage) {
            return refusal(400, "page is a number from 0 to 10000");
        }
        query.page = std::stoi(page);
    }
    std::string error;
    const std::vector<StageRecord> stages = api.store.listStages(query, error);
    // An empty list is a good answer, so a failure is told by `error` alone.
    if (!error.empty()) return storeFailure(error);
    Json list = Json::array();
    for (const StageRecord& stage : stages) list.push_back(stageSummary(stage));
    return reply(200, Json{{"stages", list}, {"page", query.page}});
}

ApiResponse showStage(Api& api, const std::string& id) {
    std::string error;
    const std::optional<StageRecord> stage = api.store.findStage(id, error);
    // This test must come before the next: a failed read and a missing stage both give an empty
    // result, and a failure would otherwise be answered 404.
    if (!error.empty()) return storeFailure(error);
    if (!stage) return refusal(404, "no such stage");
    const std::vector<RunRecord> best = api.store.topRuns(id, 3, error);
    if (!error.empty()) return storeFailure(error);
    Json json = stageSummary(*stage);
    json["stage"] = stage->linkText;
    // Left out, not sent empty, for a stage without a file text.
    if (!stage->fileText.empty()) json["file"] = stage->fileText;
    Json runs = Json::array();
    for (const RunRecord& run : best) runs.push_back(runJson(run, false));
    json["best"] = runs;
    return reply(200, json);
}

ApiResponse board(Api& api, const std::string& id, const Target& target) {
    int top = kDefaultBoardSize;
    if (const auto found = target.parameters.find("top"); found != target.parameters.end()) {
        const std::string& count = found->second;
        // At most three digits reach std::stoi. "0" then fails the lower bound and "101" the upper
        // one.
        if (count.empty() || count.size() > 3 ||
            count.find_first_not_of("0123456789") != std::string::npos || std::stoi(count) < 1 ||
            std::stoi(count) > kLargestBoard) {
            return refusal(400, "top is a number from 1 to 100");
        }
        top = std::stoi(count);
    }
    std::string error;
    // topRuns does not look at the stage's state, so this lookup is what keeps the runs of a stage
    // that findStage does not give from being listed.
    if (!api.store.findStage(id, error)) {
        return error.empty() ? refusal(404, "no such stage") : storeFailure(error);
    }
    const std::vector<RunRecord> runs = api.store.topRuns(id, top, error);
    if (!error.empty()) return storeFailure(error);
    Json list = Json::array();
    for (const RunRecord& run : runs) list.push_back(runJson(run, true));
    return reply(200, Json{{"runs", list}});
}

ApiResponse submitRun(Api& api, const ApiRequest& request, const std::string& id) {
    std::string keyHash;
    if (auto refused = identify(api, request, keyHash)) return *refused;
    const RunBody body = readRunBody(request.body);
    if (!body.problem.empty()) return refusal(400, body.problem);
    const std::string& recording = body.recording;
    std::string error;
    const std::optional<StageRecord> stage = api.store.findStage(id, error);
    if (!error.empty()) return storeFailure(error);
    if (!stage) return refusal(404, "no such stage");

    // Replayed on the stage text from the store, not on one sent with the run, so the run is
    // judged on the stage as published.
    const Verdict verdict =
        verifyRun({stage->linkText, stage->fileText}, recording, api.replayLimits);
    if (!verdict.cleared) return refusal(422, verdict.refusal);
    // A client may say what it saw; a claim the replay does not bear out is
    // a run edited after it was played, or a different game.
    if (body.claimedTimeMs && *body.claimedTimeMs != verdict.timeMs) {
        // One millisecond is enough to be refused, such as a claim of 12340 against a replay of
        // 12341. A body without a claim skips the test.
        return refusal(422, "the claimed time differs from the replay's " +
                                std::to_string(verdict.timeMs) + " ms");
    }
    // The id is 0 until addRun fills it in; the answer below sends it back.
    RunRecord run{0, id, keyHash, {}, recording, verdict.timeMs, verdict.deaths, verdict.frames};
    if (!api.store.addRun(run, error)) return storeFailure(error);
    return reply(201, Json{{"id", run.id},
                           {"cleared", true},
                           {"time_ms", verdict.timeMs},
                           {"deaths", verdict.deaths},
                           {"frames", verdict.frames}});
}

// Asks for no key, so only the limit by address applies.
ApiResponse countPlay(Api& api, const std::string& id) {
    std::string error;
    switch (api.store.countPlay(id, error)) {
        case Outcome::Done:
            return reply(200, Json{{"counted", true}});
        case Outcome::NotFound:
            return refusal(404, "no such stage");
        default:
            return storeFailure(error);
    }
}

ApiResponse withdraw(Api& api, const ApiRequest& request, const std::string& id) {
    std::string keyHash;
    if (auto refused = identify(api, request, keyHash)) return *refused;
    std::string error;
    // The store compares keyHash with the stage's author and makes the change in one transaction,
    // so no lookup is done here.
    switch (api.store.withdrawStage(id, keyHash, error)) {
        case Outcome::Done:
            return reply(200, Json{{"withdrawn", true}});
        case Outcome::NotFound:
            return refusal(404, "no such stage");
        case Outcome::NotAllowed:
            return refusal(403, "only the stage's author can withdraw it");
        default:
            return storeFailure(error);
    }
}

ApiResponse setName(Api& api, const ApiRequest& request) {
    std::string keyHash;
    if (auto refused = identify(api, request, keyHash)) return *refused;
    const NameBody body = readNameBody(request.body);
    if (!body.problem.empty()) return refusal(400, body.problem);
    const std::string& name = body.name;
    std::string error;
    // identify has registered the key by now, which setKeyName relies on: it updates a row and
    // does not add one.
    if (!api.store.setKeyName(keyHash, name, error)) return storeFailure(error);
    return reply(200, Json{{"name", name}});
}

ApiResponse route(Api& api, const ApiRequest& request) {
    const Target target = splitTarget(request.target);
    const std::vector<std::string> parts = pathParts(target.path);
    const std::string& method = request.method;
    // parts[0] is "api".
    if (parts.size() == 2 && parts[1] == "stages") {
        // With any other method on this path, control leaves the chain of tests and reaches the
        // 405 at the end.
        if (method == "GET") return listStages(api, target);
        if (method == "POST") return publish(api, request);
    } else if (parts.size() == 2 && parts[1] == "name") {
        if (method == "PUT") return setName(api, request);
    } else if (parts.size() >= 3 && parts[1] == "stages") {
        const std::string& id = parts[2];
        // Tested before the method is looked at, so a malformed id gets 404 whatever the call.
        if (!plausibleStageId(id)) return refusal(404, "no such stage");
        if (parts.size() == 3 && method == "GET") return showStage(api, id);
        if (parts.size() == 3 && method == "DELETE") return withdraw(api, request, id);
        if (parts.size() == 4 && parts[3] == "runs" && method == "GET") {
            return board(api, id, target);
        }
        if (parts.size() == 4 && parts[3] == "runs" && method == "POST") {
            return submitRun(api, request, id);
        }
        if (parts.size() == 4 && parts[3] == "plays" && method == "POST") {
            return countPlay(api, id);
        }
        if (parts.size() <= 4) return refusal(405, "no such call: " + method);
    } else {
        return refusal(404, "no such call");
    }
    return refusal(405, "no such call: " + method);
}

}  // namespace

bool isApiTarget(const std::string& target) {
    // After "/api" comes a slash, a question mark or nothing, so "/apiary" is not the API's.
    return target == "/api" || target.starts_with("/api/") || target.starts_with("/api?");
}

ApiResponse handleApi(Api& api, const ApiRequest& request) {
    // Ahead of all parsing, so reads and malformed requests count against the address too.
    if (!api.perAddress.allow(request.address)) {
        return refusal(429, "too many calls from this address; wait");
    }
    // The JSON library and the store report their own faults by throwing;
    // none may take the server down.
    try {
        return route(api, request);
    } catch (const std::exception& failure) {
        return refusal(500, std::string("internal error: ") + failure.what());
    }
}

}  // namespace exchange
