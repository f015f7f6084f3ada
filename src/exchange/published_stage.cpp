/*
 * Reads a submitted text as a stage link first and, if that fails, as a stage file, then derives
 * the id from the tiles it found.
 */
#include "exchange/published_stage.h"

#include "exchange/keys.h"
#include "script/sha256.h"
#include "stage/stage_link.h"
#include "stage/stage_text.h"

namespace exchange {

PublishedStage readPublishedStage(std::string_view text) {
    PublishedStage published;
    StageTextRead read = readStageLink(text);
    if (read.problem.empty()) {
        published.replay.linkText = std::string(stageLinkTextOf(text));
    } else {
        // Not a link: a stage file, whose own text a `--stage-file`
        // recording names.
        read = readStageText(text);
        // The link reading's fault is dropped here; the one reported comes from the stage-file
        // reading, and id stays empty.
        if (!read.problem.empty()) {
            published.problem = describeStageFault("stage", read);
            return published;
        }
        published.replay.linkText = stageLinkText(read.map, read.comments);
        published.replay.fileText = std::string(text);
    }
    published.id = script::sha256Hex(stageLinkText(read.map, {})).substr(0, 16);
    return published;
}

}  // namespace exchange
