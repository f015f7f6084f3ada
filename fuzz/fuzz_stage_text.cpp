// Stage files from arbitrary bytes: the reader must never misbehave, must
// name a place inside the text for every fault, and every stage it accepts
// must hold only lettered tiles and come back the same when written out and
// read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "stage/stage_rows.h"
#include "stage/stage_text.h"

namespace {

[[noreturn]] void fail(const char* broken) {
    std::fprintf(stderr, "fuzz_stage_text: %s\n", broken);
    std::abort();
}

long countLines(std::string_view text) {
    long lines = 1;
    for (char character : text) lines += character == '\n';
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const StageTextRead read = readStageText(text);
    if (!read.problem.empty()) {
        if (read.line < 0 || read.line > countLines(text)) fail("a fault outside the text");
        if (read.column < 0 || read.column > kStageColumns + 1) fail("a column outside a row");
        if (read.column != 0 && read.line == 0) fail("a column without a line");
        if (describeStageFault("f", read).find('\n') != std::string::npos) {
            fail("a fault message of more than one line");
        }
        return 0;
    }
    for (std::int32_t code : read.map) {
        if (letterOfTileCode(code) == '\0') fail("an accepted stage holds a tile with no letter");
    }
    const StageTextRead again = readStageText(stageText(read.map));
    if (!again.problem.empty()) fail("a written-out stage does not read");
    if (again.map != read.map) fail("a written-out stage reads as another stage");
    return 0;
}
