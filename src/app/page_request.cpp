/*
 * Splits what follows the first '#' of an address at each '&' and fills a PageRequest, so that
 * "#edit&from=2" sets edit and fromStage 2.
 */
#include "app/page_request.h"

#include <cstdint>

#include "stage/stage_link.h"
#include "stage/stage_map.h"
#include "text/whole_number.h"

PageRequest readPageRequest(std::string_view address) {
    PageRequest request;
    const std::size_t hash = address.find('#');
    if (hash == std::string_view::npos) return request;
    std::string_view rest = address.substr(hash + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view part = rest.substr(0, end);
        // At the last part end is npos, and npos + 1 would wrap to 0 and give the same part for
        // ever; the empty view ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part == "edit") {
            request.edit = true;
        } else if (part.starts_with("from=")) {
            std::uint64_t stage = 0;
            // A refused number leaves fromStage as it was.
            if (text::readWholeNumber(part.substr(5), 1, kStageCount, stage)) {
                request.fromStage = static_cast<int>(stage);
            }
        } else if (part.starts_with("stage=")) {
            request.shared = true;
            request.stage = readStageLink(part.substr(6));
            request.linkText = stageLinkTextOf(part.substr(6));
        }
    }
    return request;
}
