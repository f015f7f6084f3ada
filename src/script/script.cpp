#include "script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>

#include "platform/held_keys.h"

namespace sim {
namespace {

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

bool ScriptReader::refuse(std::string problem) {
    parse_.steps.clear();
    parse_.error = "line " + std::to_string(lineNumber_) + ": " + std::move(problem);
    return false;
}

bool ScriptReader::addLine(std::string_view rawLine) {
    if (!parse_.error.empty()) return false;
    ++lineNumber_;
    if (rawLine.size() > kMaxLineBytes) {
        return refuse("longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    const std::string_view line = trim(rawLine);
    if (line.empty() || line.front() == '#') return true;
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
    parse_.steps.push_back(step);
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

ScriptParse readScriptFile(const std::string& path) {
    ScriptReader reader;
    ScriptParse failed;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0) {
        failed.error = std::string("cannot read: ") + std::strerror(errno);
        if (file >= 0) ::close(file);
        return failed;
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(file);
        failed.error = "a directory, not a script";
        return failed;
    }
    // The pending part of a line never exceeds the bound plus one chunk.
    std::string pending;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed.error = "cannot read: " + std::string(std::strerror(errno));
            ::close(file);
            return failed;
        }
        if (got == 0) break;
        pending.append(chunk, static_cast<std::size_t>(got));
        std::string_view rest = pending;
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
            if (!reader.addLine(rest.substr(0, end))) {
                ::close(file);
                return std::move(reader).finish();
            }
            rest.remove_prefix(end + 1);
        }
        // A line already past the bound is refused without waiting for its end.
        if (rest.size() > kMaxLineBytes) {
            reader.addLine(rest);
            ::close(file);
            return std::move(reader).finish();
        }
        pending.erase(0, pending.size() - rest.size());
    }
    ::close(file);
    if (!pending.empty()) reader.addLine(pending);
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

}  // namespace sim
