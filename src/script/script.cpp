#include "script/script.h"

#include <charconv>
#include <iterator>

#include "platform/held_keys.h"

namespace script {
namespace {

bool namesStage(const std::vector<RecordedStageFile>& files, int stage) {
    for (const RecordedStageFile& file : files) {
        if (file.stage == stage) return true;
    }
    return false;
}

constexpr std::string_view kBlanks = " \t\r";

struct KeyLetter {
    char letter;
    int key;
};

// In the order keysToLetters() writes them: a pass holding a key's whole set
// is written with the key, so the five keys of the keyboard come out as
// they always have, and the lone actions only for what is left over.
// Those are symbols rather than lower-case letters, so that a mistyped `j`
// is still refused rather than read as something else.
constexpr KeyLetter kKeyLetters[] = {
    {'L', platform::HeldLeft},      {'R', platform::HeldRight},    {'J', platform::HeldSpace},
    {'B', platform::HeldBackspace}, {'E', platform::HeldEscape},   {'S', platform::HeldStart},
    {'<', platform::HeldRunLeft},   {'>', platform::HeldRunRight}, {'^', platform::HeldJump},
};

// The key sets a script line can hold, numbered so that a step of one pass
// takes one byte: the four actions that stand alone (Quit, Start, Back,
// Jump) in any mix, times three states of each side (none, running only,
// running and choosing).
constexpr int kLoneActions[] = {platform::Quit, platform::Start, platform::Back, platform::Jump};
constexpr int kKeySetCount = 16 * 9;
constexpr int kAnyStepMarker = 255;
constexpr long kLongestCountedStep = kAnyStepMarker - kKeySetCount + 1;

int sideState(int keys, int run, int choose) {
    const int held = keys & (run | choose);
    if (held == 0) return 0;
    if (held == run) return 1;
    return held == (run | choose) ? 2 : -1;
}

int sideKeys(int state, int run, int choose) {
    if (state == 0) return 0;
    return state == 1 ? run : run | choose;
}

// The number of a key set among kKeySetCount, or -1 for a mask no script
// line can hold.
int keysIndex(int keys) {
    int lone = 0;
    for (std::size_t bit = 0; bit < std::size(kLoneActions); ++bit) {
        if ((keys & kLoneActions[bit]) != 0) lone |= 1 << bit;
    }
    const int left = sideState(keys, platform::RunLeft, platform::ChooseLeft);
    const int right = sideState(keys, platform::RunRight, platform::ChooseRight);
    if (left < 0 || right < 0 || (keys & ~platform::kAllActions) != 0) return -1;
    return lone * 9 + left * 3 + right;
}

int keysOfIndex(int index) {
    int keys = sideKeys(index / 3 % 3, platform::RunLeft, platform::ChooseLeft) |
               sideKeys(index % 3, platform::RunRight, platform::ChooseRight);
    for (std::size_t bit = 0; bit < std::size(kLoneActions); ++bit) {
        if ((index / 9 & (1 << bit)) != 0) keys |= kLoneActions[bit];
    }
    return keys;
}

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool parseCount(std::string_view field, long& passes) {
    if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const auto result = std::from_chars(field.data(), field.data() + field.size(), passes);
    return result.ec == std::errc() && passes >= 1 && passes <= kMaxStepPasses;
}

bool parseKeys(std::string_view field, int& keys) {
    keys = 0;
    if (field == "-") return true;
    if (field.empty()) return false;
    unsigned seen = 0;
    for (char letter : field) {
        bool known = false;
        for (unsigned index = 0; index < std::size(kKeyLetters); ++index) {
            if (kKeyLetters[index].letter != letter) continue;
            if (seen & (1u << index)) return false;
            seen |= 1u << index;
            keys |= kKeyLetters[index].key;
            known = true;
        }
        if (!known) return false;
    }
    return true;
}

bool parseStep(std::string_view line, ScriptStep& step) {
    const std::size_t gap = line.find_first_of(kBlanks);
    if (gap == std::string_view::npos) return false;
    const std::string_view count = line.substr(0, gap);
    const std::string_view keys = trim(line.substr(gap));
    if (keys.find_first_of(kBlanks) != std::string_view::npos) return false;
    return parseCount(count, step.passes) && parseKeys(keys, step.keys);
}

}  // namespace

void ScriptSteps::add(ScriptStep step) {
    ++count_;
    const int index = keysIndex(step.keys);
    if (index >= 0 && step.passes == 1) {
        bytes_.push_back(static_cast<std::uint8_t>(index));
        return;
    }
    if (index >= 0 && step.passes <= kLongestCountedStep) {
        bytes_.push_back(static_cast<std::uint8_t>(kKeySetCount + step.passes - 2));
        bytes_.push_back(static_cast<std::uint8_t>(index));
        return;
    }
    bytes_.push_back(kAnyStepMarker);
    bytes_.push_back(static_cast<std::uint8_t>(step.keys));
    auto rest = static_cast<unsigned long>(step.passes);
    for (; rest >= 0x80; rest >>= 7) bytes_.push_back(static_cast<std::uint8_t>(rest | 0x80));
    bytes_.push_back(static_cast<std::uint8_t>(rest));
}

ScriptStep ScriptSteps::decodeStep(Bytes::const_iterator& at) {
    const int first = *at++;
    if (first < kKeySetCount) return ScriptStep{1, keysOfIndex(first)};
    if (first != kAnyStepMarker) return ScriptStep{first - kKeySetCount + 2, keysOfIndex(*at++)};
    ScriptStep step{0, *at++};
    for (int shift = 0;; shift += 7) {
        const std::uint8_t more = *at++;
        step.passes |= static_cast<long>(more & 0x7f) << shift;
        if ((more & 0x80) == 0) break;
    }
    return step;
}

void ScriptSteps::clear() {
    // Gives the memory back, which clear() alone need not.
    bytes_ = Bytes();
    count_ = 0;
}

bool ScriptReader::refuse(std::string problem) {
    parse_.steps.clear();
    parse_.stageFiles.clear();
    parse_.error = "line " + std::to_string(lineNumber_) + ": " + std::move(problem);
    return false;
}

bool ScriptReader::addLine(std::string_view rawLine) {
    if (!parse_.error.empty()) return false;
    ++lineNumber_;
    if (lineNumber_ == 1 && rawLine.starts_with(kByteOrderMark)) {
        rawLine.remove_prefix(kByteOrderMark.size());
    }
    if (rawLine.size() > kMaxLineBytes) {
        return refuse("longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    const std::string_view line = trim(rawLine);
    if (line.empty()) return true;
    if (line.front() == '#') {
        // A stage line that does not read as one, or stands where it no
        // longer names the stages, would let a recording play on any stage.
        RecordedStageFile file;
        const StageLine read = readStageLine(line, file);
        if (read == StageLine::None) return true;
        if (stepSeen_) return refuse("a stage line after the first step; move it to the header");
        if (read == StageLine::Malformed) {
            return refuse(
                "not a stage line as a recording writes one: `# stage N: sha256 HASH, built-in`, "
                "`..., file NAME` or `..., link TEXT`, N 1 to 3 and HASH 64 lowercase hex digits");
        }
        if (namesStage(parse_.stageFiles, file.stage)) {
            return refuse("a second line for stage " + std::to_string(file.stage));
        }
        parse_.stageFiles.push_back(std::move(file));
        return true;
    }
    ScriptStep step{};
    if (!parseStep(line, step)) {
        return refuse(
            "expected `COUNT KEYS` with COUNT 1-10000000 and KEYS `-` or letters from LRJBES<>^, "
            "each at most once");
    }
    totalPasses_ += step.passes;
    if (totalPasses_ > kMaxScriptPasses) {
        return refuse("more than " + std::to_string(kMaxScriptPasses) + " passes in all");
    }
    stepSeen_ = true;
    parse_.steps.add(step);
    return true;
}

ScriptParse ScriptReader::finish() && { return std::move(parse_); }

ScriptParse parseScript(std::string_view text) {
    ScriptReader reader;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!reader.addLine(line)) break;
    }
    return std::move(reader).finish();
}

std::string keysToLetters(int keys) {
    std::string letters;
    int written = 0;
    for (const KeyLetter& known : kKeyLetters) {
        if ((keys & known.key) != known.key || (written & known.key) == known.key) continue;
        letters += known.letter;
        written |= known.key;
    }
    return letters.empty() ? "-" : letters;
}

}  // namespace script
