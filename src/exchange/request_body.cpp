#include "exchange/request_body.h"

#include <nlohmann/json.hpp>

#include "exchange/keys.h"

namespace exchange {
namespace {

using Json = nlohmann::json;

// The body as a JSON object; a discarded value (with `problem` set) when it
// is not one. The parser checks the strings' UTF-8 and never throws here.
Json jsonObject(std::string_view body, std::string& problem) {
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        problem = "the body must be a JSON object";
        return Json(Json::value_t::discarded);
    }
    return json;
}

// A member that must be a string; empty with `problem` set otherwise (the
// first fault found is the one reported). JSON may carry a NUL ("\u0000"),
// which no stage, recording or name holds and which PostgreSQL would cut the
// stored text at.
std::string stringMember(const Json& object, const char* name, std::string& problem) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        if (problem.empty()) problem = std::string("\"") + name + "\" must be a string";
        return {};
    }
    std::string text = found->get<std::string>();
    if (text.find('\0') != std::string::npos) {
        if (problem.empty()) problem = std::string("\"") + name + "\" cannot hold a NUL character";
        return {};
    }
    return text;
}

}  // namespace

PublishBody readPublishBody(std::string_view body) {
    PublishBody read;
    const Json json = jsonObject(body, read.problem);
    if (!read.problem.empty()) return read;
    const std::string stageText = stringMember(json, "stage", read.problem);
    read.name = stringMember(json, "name", read.problem);
    read.recording = stringMember(json, "recording", read.problem);
    if (!read.problem.empty()) return read;
    read.problem = nameProblem(read.name);
    if (!read.problem.empty()) return read;
    read.stage = readPublishedStage(stageText);
    read.problem = read.stage.problem;
    return read;
}

RunBody readRunBody(std::string_view body) {
    RunBody read;
    const Json json = jsonObject(body, read.problem);
    if (!read.problem.empty()) return read;
    read.recording = stringMember(json, "recording", read.problem);
    if (!read.problem.empty()) return read;
    if (const auto claimed = json.find("time_ms"); claimed != json.end()) {
        // A count too large for a signed 64-bit number reads as negative.
        if (!claimed->is_number_integer() || claimed->get<std::int64_t>() < 0) {
            read.problem = "\"time_ms\" must be a whole number of milliseconds";
            return read;
        }
        read.claimedTimeMs = claimed->get<std::int64_t>();
    }
    return read;
}

NameBody readNameBody(std::string_view body) {
    NameBody read;
    const Json json = jsonObject(body, read.problem);
    if (!read.problem.empty()) return read;
    read.name = stringMember(json, "name", read.problem);
    if (read.problem.empty()) read.problem = nameProblem(read.name);
    return read;
}

}  // namespace exchange
