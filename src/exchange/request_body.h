// The JSON bodies of the API's writes, read into what the calls act on: a
// stage to publish with its name and the author's recording, a run's
// recording with the time its player saw, a display name. Each either reads
// whole or names its first fault; nothing is replayed here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/published_stage.h"

namespace exchange {

struct PublishBody {
    PublishedStage stage;
    std::string name;
    std::string recording;
    std::string problem;  // empty when the body reads whole
};

struct RunBody {
    std::string recording;
    std::optional<std::int64_t> claimedTimeMs;  // "time_ms", when the client sent one
    std::string problem;
};

struct NameBody {
    std::string name;
    std::string problem;
};

PublishBody readPublishBody(std::string_view body);
RunBody readRunBody(std::string_view body);
NameBody readNameBody(std::string_view body);

}  // namespace exchange
