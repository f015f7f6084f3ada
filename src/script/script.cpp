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

ScriptParse parseScript(std::string_view text) {
    ScriptParse parse;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view rawLine = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;

        const std::string_view line = trim(rawLine);
        if (line.empty() || line.front() == '#') continue;
        ScriptStep step{};
        if (!parseStep(line, step)) {
            parse.steps.clear();
            parse.error = "line " + std::to_string(lineNumber) +
                          ": expected `COUNT KEYS` with COUNT 1-10000000 and KEYS `-` or "
                          "letters from LRJBE, each at most once";
            return parse;
        }
        parse.steps.push_back(step);
    }
    return parse;
}

std::string keysToLetters(int keys) {
    std::string letters;
    for (const KeyLetter& known : kKeyLetters) {
        if (keys & known.key) letters += known.letter;
    }
    return letters.empty() ? "-" : letters;
}

}  // namespace sim
