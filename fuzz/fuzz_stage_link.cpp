// Stage links from arbitrary bytes: the reader must never misbehave, must
// keep nothing of a stage it refuses and word every fault on one line, and
// every stage it accepts must hold only lettered tiles and travel again
// unchanged, comments and all, through the text it is written as.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stage/stage_link.h"
#include "stage/stage_rows.h"

namespace {

[[noreturn]] void fail(const char* broken) {
    std::fprintf(stderr, "fuzz_stage_link: %s\n", broken);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    const StageTextRead read = readStageLink(link);
    if (!read.problem.empty()) {
        if (read.map != StageMap{} || !read.comments.empty()) fail("a refused link kept a stage");
        if (read.line != 0 || read.column != 0) fail("a link fault with a line or column");
        if (describeStageFault("--stage-link", read).find('\n') != std::string::npos) {
            fail("a fault message of more than one line");
        }
        return 0;
    }
    for (std::int32_t code : read.map) {
        if (letterOfTileCode(code) == '\0') fail("an accepted stage holds a tile with no letter");
    }
    const std::string text = stageLinkText(read.map, read.comments);
    const StageTextRead again = readStageLink(text);
    if (!again.problem.empty()) fail("a written stage link does not read");
    if (again.map != read.map) fail("a written stage link reads as another stage");
    if (again.comments != read.comments) fail("a written stage link reads with other comments");
    if (stageLinkText(again.map, again.comments) != text) fail("a stage written two ways");
    return 0;
}
