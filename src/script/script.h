// pyoko-sim's input: which keys are held during how many loop passes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr long kMaxStepPasses = 10000000;

struct ScriptStep {
    long passes;  // 1 to kMaxStepPasses
    int keys;     // mask of platform::HeldKey
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the script is valid; else names the line
};

// Each line is `COUNT KEYS` (KEYS `-` or letters from LRJBE, each at most
// once); blank lines and `#` comments are skipped.
ScriptParse parseScript(std::string_view text);

// The inverse, for tools that write scripts: `J`, `LR`, `-` ...
std::string keysToLetters(int keys);

}  // namespace sim
