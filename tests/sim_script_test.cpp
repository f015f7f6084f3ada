#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "script/script.h"

namespace {

using namespace headless;

TEST(SimScript, ReadsStepsSkippingBlanksAndComments) {
    const sim::ScriptParse parse = sim::parseScript(
        "# start stage 1\n"
        "\n"
        "1 J\n"
        "  25   -  \r\n"
        "10000000 RJ\n"
        "3 EBJRL\n"
        "\t# indented comment\n"
        "007 L");
    ASSERT_EQ(parse.error, "");
    const std::vector<std::pair<long, int>> expected = {
        {1, HeldSpace},
        {25, 0},
        {10000000, HeldRight | HeldSpace},
        {3, HeldEscape | HeldBackspace | HeldSpace | HeldRight | HeldLeft},
        {7, HeldLeft},
    };
    ASSERT_EQ(parse.steps.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(parse.steps[index].passes, expected[index].first);
        EXPECT_EQ(parse.steps[index].keys, expected[index].second);
    }
}

TEST(SimScript, RejectsAnyOtherLineNamingIt) {
    const char* const badLines[] = {
        "0 J",
        "10000001 J",
        "-1 J",
        "+1 J",
        "1",
        "1 ",
        "J 1",
        "1 JJ",
        "1 j",
        "1 X",
        "1 - J",
        "1 -L",
        "1 L R",
        "1.5 L",
        "1e3 L",
        "x",
        "99999999999999999999 L",
    };
    for (const char* line : badLines) {
        const sim::ScriptParse parse = sim::parseScript(std::string("1 -\n# fine\n") + line + "\n");
        EXPECT_TRUE(parse.steps.empty()) << line;
        EXPECT_EQ(parse.error.rfind("line 3:", 0), 0u) << line << " gave: " << parse.error;
    }
}

TEST(SimScript, KeyLettersRoundTrip) {
    EXPECT_EQ(sim::keysToLetters(0), "-");
    for (int keys = 1; keys < 32; ++keys) {
        const sim::ScriptParse parse = sim::parseScript("1 " + sim::keysToLetters(keys));
        ASSERT_EQ(parse.steps.size(), 1u) << keys;
        EXPECT_EQ(parse.steps[0].keys, keys);
    }
}

}  // namespace
