// Names from outside as messages show them: nothing in a file name may reach
// the terminal as a control.
#include "text/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownName, ControlsAndStrayBytesAreEscapedAndNothingElse) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"stages/my stage.txt", "stages/my stage.txt"},
        {"caf\u00E9/\u3072\u3088\u3053.txt", "caf\u00E9/\u3072\u3088\u3053.txt"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b]0;owned\x07\x1b[2J", "\\033]0;owned\\a\\033[2J"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7f", "del\\177"},
        {"back\\slash", "back\\\\slash"},
        {"c1 \u009B31m", "c1 \\302\\23331m"},         // a CSI
        {"txt.\u202Eexe", "txt.\\342\\200\\256exe"},  // right-to-left override
        {"latin1 \xE9t\xE9", "latin1 \\351t\\351"},   // not UTF-8
        {"cut \xE3\x81", "cut \\343\\201"},           // a truncated character
        {"overlong \xC0\xAF", "overlong \\300\\257"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::shownName(c.name), c.shown) << c.shown;
}

}  // namespace
