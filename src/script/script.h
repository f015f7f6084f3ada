// pyoko-sim's input: which keys are held during how many loop passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "script/recorded_stages.h"

namespace script {

inline constexpr long kMaxStepPasses = 10000000;
// Bounds on the whole script, so that no input (a device, a pipe without
// end, a file with no line break) can make a reader grow without limit.
inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr std::int64_t kMaxScriptPasses = 100000000;
// Allowed before the first line, as editors on some systems write one.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct ScriptStep {
    long passes;  // 1 to kMaxStepPasses
    int keys;     // mask of platform::Action, made of platform::HeldKey sets
};

// The steps of a script in a byte or a few each, so that the longest script
// fits in about kMaxScriptPasses bytes: a one-pass step is one byte naming
// its keys among those a script line can hold; a step of 2 to 112 passes is
// a byte for the count and one for the keys; any other is a marker byte, the
// keys' mask and the count, seven bits a byte, low bits first. The blocks of
// a deque grow without ever copying what they hold.
class ScriptSteps {
    using Bytes = std::deque<std::uint8_t>;

public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ScriptStep;
        using difference_type = std::ptrdiff_t;
        using pointer = const ScriptStep*;
        using reference = const ScriptStep&;

        Iterator() = default;
        const ScriptStep& operator*() const { return step_; }
        const ScriptStep* operator->() const { return &step_; }
        Iterator& operator++() {
            at_ = next_;
            decode();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        friend class ScriptSteps;
        Iterator(const Bytes::const_iterator& at, const Bytes::const_iterator& end)
            : at_(at), end_(end) {
            decode();
        }
        void decode() {
            next_ = at_;
            if (at_ != end_) step_ = decodeStep(next_);
        }

        Bytes::const_iterator at_{};
        Bytes::const_iterator next_{};
        Bytes::const_iterator end_{};
        ScriptStep step_{};
    };

    ScriptSteps() = default;
    ScriptSteps(std::initializer_list<ScriptStep> steps) {
        for (const ScriptStep& step : steps) add(step);
    }

    void add(ScriptStep step);
    void clear();
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    Iterator begin() const { return Iterator(bytes_.begin(), bytes_.end()); }
    Iterator end() const { return Iterator(bytes_.end(), bytes_.end()); }
    bool operator==(const ScriptSteps& other) const = default;

private:
    // Reads the step at `at` and moves `at` past it.
    static ScriptStep decodeStep(Bytes::const_iterator& at);

    Bytes bytes_;
    std::size_t count_ = 0;
};

struct ScriptParse {
    ScriptSteps steps;
    // The stage files named in the script's first comment lines, as a
    // recording names those it was made with.
    std::vector<RecordedStageFile> stageFiles;
    std::string error;  // empty when the script is valid; else names the line
};

// Reads a script line by line: each line is `COUNT KEYS` (KEYS `-` or
// letters from LRJBES<>^, each at most once, the pass holding all their
// actions); blank lines and `#` comments are skipped, and so is a UTF-8
// byte-order mark before the first line. Lines are at most kMaxLineBytes
// long, without their line end, and all steps together at most
// kMaxScriptPasses passes.
class ScriptReader {
public:
    // False, with the error set and no steps kept, once a line is refused.
    bool addLine(std::string_view line);
    // The whole script so far, or the first error.
    ScriptParse finish() &&;

    std::int64_t lineNumber() const { return lineNumber_; }
    // The bytes the next line may hold before its end, a byte-order mark
    // included: a longer one is refused whatever follows.
    std::size_t nextLineLimit() const {
        return kMaxLineBytes + (lineNumber_ == 0 ? kByteOrderMark.size() : 0);
    }

private:
    bool refuse(std::string problem);

    ScriptParse parse_;
    std::int64_t lineNumber_ = 0;
    bool stepSeen_ = false;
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

}  // namespace script
