/*
 * Reads exchange answers into records and player messages, and builds the address and run body of
 * outgoing calls. Each reader parses the whole body to an object or null, then takes fields by
 * name and type, so a missing or mistyped field becomes an empty string or 0. The client asks
 * failureWords first and gives the body to a reader only when that returns nothing.
 */
#include "app/exchange_answers.h"

#include <nlohmann/json.hpp>

#include "platform/text_line.h"

namespace {

using Json = nlohmann::json;

// An answer that is not JSON, or not an object, reads as nothing at all.
Json parsed(const std::string& body) {
    // The false turns parse exceptions off: bad text gives a discarded value, which is no object
    // and so becomes null. Looking up a name in null finds nothing, so callers need no check of
    // their own.
    Json json = Json::parse(body, nullptr, false);
    return json.is_object() ? json : Json{};
}

std::string text(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

long long number(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_number_integer() ? found->get<long long>() : 0;
}

}  // namespace

std::string exchangeUrl(const std::string& base, const std::string& path) {
    std::string start = base;
    while (!start.empty() && start.back() == '/') start.pop_back();
    return start + path;
}

std::string failureWords(const platform::HttpAnswer& answer) {
    if (!answer.error.empty()) return "通信できません: " + answer.error;
    if (answer.status == 200 || answer.status == 201) return {};
    const std::string reason = text(parsed(answer.body), "error");
    const std::string status = (platform::TextLine() << "HTTP " << answer.status).c_str();
    return "断られました (" + status + "): " + (reason.empty() ? "理由なし" : reason);
}

bool readStageList(const std::string& body, std::vector<ListedStage>& stages, std::string& error) {
    const Json json = parsed(body);
    const auto list = json.find("stages");
    if (list == json.end() || !list->is_array()) {
        error = "ステージの一覧が読めません";
        return false;
    }
    // Cleared only once the body has proved to hold a list, so a bad answer leaves the caller's
    // old stages in place. Entries without an id are dropped below, since the id is what later
    // calls are addressed by.
    stages.clear();
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        ListedStage stage{text(entry, "id"), text(entry, "name"), text(entry, "author"),
                          number(entry, "plays"), number(entry, "clears")};
        if (!stage.id.empty()) stages.push_back(std::move(stage));
    }
    return true;
}

bool readStageText(const std::string& body, std::string& stage, std::string& error) {
    stage = text(parsed(body), "stage");
    if (stage.empty()) error = "ステージが読めません";
    return !stage.empty();
}

bool readVerifiedRun(const std::string& body, std::string& words, std::string& error) {
    const Json json = parsed(body);
    const auto time = json.find("time_ms");
    if (time == json.end() || !time->is_number_integer()) {
        error = "検証の答えが読めません";
        return false;
    }
    const long long ms = time->get<long long>();
    platform::TextLine line;
    line << "検証済み: " << ms / 1000 << ".";
    // The remainder needs its leading zeros: 12045 ms gives 12 and 45, written 12.045, and a
    // remainder of 7 gets two zeros, 007.
    const long long fraction = ms % 1000;
    if (fraction < 100) line << "0";
    if (fraction < 10) line << "0";
    line << fraction << "秒 死亡" << number(json, "deaths") << "回";
    words = line.c_str();
    return true;
}

std::string runBody(const std::string& recording) {
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    return Json{{"recording", recording}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}
