#include "script/script.h"

#include <charconv>

#include "platform/held_keys.h"

namespace sim {
namespace {

constexpr std::string_view kBlanks = " \t\r";

struct KeyLetter {
    char letter;
    int key;
};

constexpr KeyLetter kKeyLetters[] = {
    {'L', platform::HeldLeft},      {'R', platform::HeldRight},  {'J', platform::HeldSpace},
    {'B', platform::HeldBackspace}, {'E', platform::HeldEscape},
};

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
    for (char letter : field) {
        int key = 0;
        for (const KeyLetter& known : kKeyLetters) {
            if (known.letter == letter) key = known.key;
        }
        if (key == 0 || (keys & key)) return false;
        keys |= key;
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
    const auto keys = static_cast<std::uint8_t>(step.keys & kKeyBits);
    ++count_;
    if (step.passes < (1 << (8 - kCountShift))) {
        bytes_.push_back(static_cast<std::uint8_t>(keys | (step.passes << kCountShift)));
        return;
    }
    bytes_.push_back(keys);
    auto rest = static_cast<unsigned long>(step.passes);
    for (; rest >= 0x80; rest >>= 7) bytes_.push_back(static_cast<std::uint8_t>(rest | 0x80));
    bytes_.push_back(static_cast<std::uint8_t>(rest));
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
        RecordedStageFile file;
        if (!stepSeen_ && readStageFileLine(line, file)) parse_.stageFiles.push_back(file);
        return true;
    }
    ScriptStep step{};
    if (!parseStep(line, step)) {
        return refuse(
            "expected `COUNT KEYS` with COUNT 1-10000000 and KEYS `-` or letters from LRJBE, "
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
    for (const KeyLetter& known : kKeyLetters) {
        if (keys & known.key) letters += known.letter;
    }
    return letters.empty() ? "-" : letters;
}

}  // namespace sim
