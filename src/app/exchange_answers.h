// What a stage exchange's answers say, read from their JSON into plain
// records, and put in words for the player: a refusal's reason, a network
// failure, a verified run. Nothing here throws; an answer that is not what
// the exchange sends reads as a failure in words.
#pragma once

#include <string>
#include <vector>

#include "platform/http.h"

struct ListedStage {
    std::string id;
    std::string name;
    std::string author;
    long long plays = 0;
    long long clears = 0;
};

// The address of a call: `base` as the player gave it (with or without a
// closing slash) followed by `path`, which begins with "/api/".
std::string exchangeUrl(const std::string& base, const std::string& path);

// Empty when the call succeeded with `status` (200 or 201), else what went
// wrong in one line: the network's failure, or the exchange's refusal with
// its reason.
std::string failureWords(const platform::HttpAnswer& answer);

// GET /api/stages: false with `error` when the body is not such a list.
bool readStageList(const std::string& body, std::vector<ListedStage>& stages, std::string& error);

// GET /api/stages/ID: the stage's link text.
bool readStageText(const std::string& body, std::string& stage, std::string& error);

// POST /api/stages/ID/runs accepted: the verified time and deaths in words.
bool readVerifiedRun(const std::string& body, std::string& words, std::string& error);

// The body of POST /api/stages/ID/runs.
std::string runBody(const std::string& recording);
