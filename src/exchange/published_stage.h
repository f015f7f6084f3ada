// A stage as it arrives to be published, a link or a stage file's text, put
// in the one form the exchange keeps and named by its tiles.
#pragma once

#include <string>
#include <string_view>

#include "exchange/verify.h"

namespace exchange {

struct PublishedStage {
    ReplayStage replay;
    // The first 16 hex digits of the SHA-256 of the tiles' link text without
    // comments: the same tiles are the same stage however they were sent.
    std::string id;
    std::string problem;  // empty when the text is a stage
};

PublishedStage readPublishedStage(std::string_view text);

}  // namespace exchange
