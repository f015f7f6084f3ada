// pyoko-sim's input: which keys are held during how many loop passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr long kMaxStepPasses = 10000000;
// Bounds on the whole script, so that no input (a device, a pipe without
// end, a file with no line break) can make a reader grow without limit.
inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr std::int64_t kMaxScriptPasses = 100000000;

struct ScriptStep {
    long passes;  // 1 to kMaxStepPasses
    int keys;     // mask of platform::Action, made of platform::HeldKey sets
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the script is valid; else names the line
};

// Reads a script line by line: each line is `COUNT KEYS` (KEYS `-` or
// letters from LRJBES<>^, each at most once, the pass holding all their
// actions); blank lines and `#` comments are skipped. Lines are at most
// kMaxLineBytes long, without their line end, and all steps together at
// most kMaxScriptPasses passes.
class ScriptReader {
public:
    // False, with the error set and no steps kept, once a line is refused.
    bool addLine(std::string_view line);
    // The whole script so far, or the first error.
    ScriptParse finish() &&;

    std::int64_t lineNumber() const { return lineNumber_; }

private:
    bool refuse(std::string problem);

    ScriptParse parse_;
    std::int64_t lineNumber_ = 0;
    std::int64_t totalPasses_ = 0;
};

ScriptParse parseScript(std::string_view text);

// Reads the script file at `path` as it arrives, never holding more than a
// line of it, so pipes and devices are bounded like files. A file that
// cannot be read, or a directory, is an error naming the reason.
ScriptParse readScriptFile(const std::string& path);

// The inverse, for tools that write scripts: `J`, `LR`, `-`, `S>` ... Only
// the actions the letters can hold are written.
std::string keysToLetters(int keys);

}  // namespace sim
