// pyoko-sim scripts from arbitrary bytes: the parser must never misbehave,
// a failed parse leaves no steps, and every script it accepts must come back
// the same when written out again with keysToLetters and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "script/script.h"

namespace {

constexpr int kAllKeys = platform::kAllActions;

[[noreturn]] void fail(const char* broken) {
    std::fprintf(stderr, "fuzz_sim_script: %s\n", broken);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const script::ScriptParse parse = script::parseScript(text);
    if (!parse.error.empty()) {
        if (!parse.steps.empty()) fail("a failed parse kept steps");
        return 0;
    }

    std::string written;
    for (const script::ScriptStep& step : parse.steps) {
        if (step.passes < 1 || step.passes > script::kMaxStepPasses)
            fail("a step count out of range");
        if ((step.keys & ~kAllKeys) != 0) fail("a step holds an unknown key");
        written += std::to_string(step.passes) + ' ' + script::keysToLetters(step.keys) + '\n';
    }
    const script::ScriptParse again = script::parseScript(written);
    if (!again.error.empty()) fail("a written-out script does not parse");
    if (again.steps.size() != parse.steps.size()) fail("a written-out script has other steps");
    if (!(again.steps == parse.steps)) fail("a written-out script has other steps");
    return 0;
}
