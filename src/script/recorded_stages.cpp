/*
 * Writes the stage lines of a recording's header, reads them back, and compares the recorded
 * stages with those of a later run. Reading goes in two stages: a loose test picks out whatever
 * resembles a stage line, then a strict one accepts just the form the writers here produce, so a
 * near miss is reported instead of passing as an ordinary comment. File names are escaped on their
 * way into a header and are kept in that escaped form when read back. Nothing is kept between
 * calls.
 */
#include "script/recorded_stages.h"

#include <array>

#include "text/shown_name.h"

namespace script {
namespace {

constexpr std::string_view kStageLineStart = "# stage ";
constexpr std::string_view kHashStart = ": sha256 ";
constexpr std::string_view kFileStart = ", file ";
constexpr std::string_view kLinkStart = ", link ";
constexpr std::string_view kBuiltIn = ", built-in";
constexpr std::size_t kHashDigits = 64;
// Three names of this length still leave the first line well inside a
// script line's 4096 bytes.
constexpr std::size_t kLongestShownName = 1000;

// Held to the stages by a test (RecordedStages.BuiltInHashesAreThoseOfTheStages).
constexpr std::array<std::string_view, 3> kBuiltInStageSha256 = {
    "ed33bc61274d8226cfbc2d7edf51cb36409ebc2a1519038b71e2e91c3339000a",
    "341710050031b683285aab163034236b7b109437fa687d520e0f759691f510f1",
    "96872190327382c58604148696b280afb767633b38c5b6efda7eba1202af1cd5",
};

const RecordedStageFile* stageFile(const std::vector<RecordedStageFile>& files, int stage) {
    for (const RecordedStageFile& file : files) {
        if (file.stage == stage) return &file;
    }
    return nullptr;
}

// Takes a name that is already escaped, as one read from a header is; escaping it again could
// change it.
std::string stageOption(int stage, bool link, std::string_view shownName) {
    return (link ? "--stage-link " : "--stage-file ") + std::to_string(stage) + "=" +
           std::string(shownName);
}

// For a stage given on this run, whose name is still raw and is escaped here.
std::string stageOption(const RecordedStageFile& given) {
    return stageOption(given.stage, given.link, shownFileName(given.name));
}

bool isBlank(char character) { return character == ' ' || character == '\t'; }

// "# stage N" however spaced or capitalised, followed by nothing or a colon:
// what a person editing a header would take for a stage line. A comment
// such as "# stage 2 starts here" is not one.
bool looksLikeStageLine(std::string_view line) {
    // The caller must pass a line that starts with '#', since this character is skipped unchecked.
    std::size_t at = 1;  // past the '#'
    while (at < line.size() && isBlank(line[at])) ++at;
    constexpr std::string_view kWord = "stage";
    if (line.size() - at < kWord.size()) return false;
    for (const char expected : kWord) {
        // Setting bit 0x20 turns an ASCII capital into its small letter: 'S' is 0x53 and becomes
        // 0x73, 's'.
        if ((line[at++] | 0x20) != expected) return false;
    }
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    // A bare "# stage" counts as a stage line with its number lost, while "# stage one" is left as
    // a comment.
    if (at == digits) return at == line.size();
    while (at < line.size() && isBlank(line[at])) ++at;
    return at == line.size() || line[at] == ':';
}

// The name as written, already shown as shownFileName() shows names; only
// what an edited header may have added is escaped, so that no message echoes
// a control character.
std::string writtenName(std::string_view written) {
    std::string name;
    for (std::size_t at = 0; at < written.size();) {
        const text::Utf8Character character = text::firstCharacter(written.substr(at));
        const std::string_view bytes = written.substr(at, character.length);
        const bool plain = character.wellFormed && !text::isControlCharacter(character.codePoint);
        name += plain ? std::string(bytes) : text::shownName(bytes);
        at += character.length;
    }
    return name;
}

// Accepts the exact spelling of builtInLine() and givenLine(), so the three must change together.
// `file` is assigned only on success.
bool readWellFormedStageLine(std::string_view line, RecordedStageFile& file) {
    if (!line.starts_with(kStageLineStart)) return false;
    line.remove_prefix(kStageLineStart.size());
    // Reads a single digit. In "# stage 12: sha256 ..." the '2' is left over and fails the
    // kHashStart test, which makes the line Malformed.
    if (line.empty() || line[0] < '1' || line[0] > '3') return false;
    const int stage = line[0] - '0';
    line.remove_prefix(1);
    if (!line.starts_with(kHashStart)) return false;
    line.remove_prefix(kHashStart.size());
    const std::string_view hash = line.substr(0, kHashDigits);
    // substr() returns fewer than 64 characters on a short line, so the size test also keeps the
    // remove_prefix() below within the line.
    if (hash.size() != kHashDigits ||
        hash.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        return false;
    }
    line.remove_prefix(kHashDigits);
    if (line == kBuiltIn) {
        file = RecordedStageFile{stage, false, {}, std::string(hash), true};
        return true;
    }
    const bool link = line.starts_with(kLinkStart);
    if (!link && !line.starts_with(kFileStart)) return false;
    // kFileStart and kLinkStart are both 7 characters long, so one removal serves both; a change
    // to either length has to be handled here.
    line.remove_prefix(kFileStart.size());
    if (line.empty()) return false;
    file = RecordedStageFile{stage, link, writtenName(line), std::string(hash)};
    return true;
}

std::string builtInLine(int stage) {
    return std::string(kStageLineStart) + std::to_string(stage) + std::string(kHashStart) +
           std::string(builtInStageSha256(stage)) + std::string(kBuiltIn) + '\n';
}

std::string givenLine(const RecordedStageFile& file) {
    return std::string(kStageLineStart) + std::to_string(file.stage) + std::string(kHashStart) +
           file.sha256 + std::string(file.link ? kLinkStart : kFileStart) +
           shownFileName(file.name) + '\n';
}

}  // namespace

std::string_view builtInStageSha256(int stage) {
    // Stage 1 is at index 0. Any other number gives an empty view instead of reading outside the
    // array.
    return stage >= 1 && stage <= 3 ? kBuiltInStageSha256[stage - 1] : std::string_view();
}

std::string shownFileName(std::string_view name) {
    // Character by character, so that a cut never splits one or its escape.
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = text::firstCharacter(name.substr(at)).length;
        const std::string character = text::shownName(name.substr(at, length));
        // The limit applies before the dots are added: with 998 bytes shown, a 4-byte piece would
        // make 1002, so the result is the 998 bytes plus "...", 1001 in all.
        if (shown.size() + character.size() > kLongestShownName) return shown + "...";
        shown += character;
        at += length;
    }
    return shown;
}

std::string recordingHeader(std::string_view version, std::int64_t clockStart,
                            const std::vector<RecordedStageFile>& stageFiles) {
    const std::string start = std::to_string(clockStart);
    std::string options;
    std::string stageLines;
    for (int stage = 1; stage <= 3; ++stage) {
        const RecordedStageFile* given = stageFile(stageFiles, stage);
        // A stage absent from the list and one marked built-in are written alike, and neither adds
        // an option to the replay command.
        if (given == nullptr || given->builtIn) {
            stageLines += builtInLine(stage);
            continue;
        }
        // The trailing space separates this option from the next one or from FILE.
        options += stageOption(*given) + ' ';
        stageLines += givenLine(*given);
    }
    return "# pyoko " + std::string(version) + ", clock start " + start +
           "; replay with pyoko-sim --clock-start " + start + " " + options + "FILE\n" + stageLines;
}

// `file` is filled in only when the result is Read.
StageLine readStageLine(std::string_view line, RecordedStageFile& file) {
    if (!looksLikeStageLine(line)) return StageLine::None;
    return readWellFormedStageLine(line, file) ? StageLine::Read : StageLine::Malformed;
}

// Stages are compared in order and the first difference is the one reported.
std::string stageFilesMismatch(const std::vector<RecordedStageFile>& recorded,
                               const std::vector<RecordedStageFile>& given) {
    if (recorded.empty()) return {};
    for (int stage = 1; stage <= 3; ++stage) {
        const RecordedStageFile* then = stageFile(recorded, stage);
        const RecordedStageFile* now = stageFile(given, stage);
        // From here on a non-null `now` means a file or link was given for this stage.
        if (now != nullptr && now->builtIn) now = nullptr;
        const std::string number = std::to_string(stage);
        const bool thenBuiltIn = then == nullptr || then->builtIn;
        if (thenBuiltIn && now != nullptr) {
            return "recorded with the built-in stage " + number + ", not " + stageOption(*now);
        }
        if (thenBuiltIn) {
            // Both sides are built-in. Without a recorded line there is no hash to compare; with
            // one, it must equal this version's, or the stage has changed since the recording.
            if (then == nullptr || then->sha256 == builtInStageSha256(stage)) continue;
            return "recorded with a built-in stage " + number +
                   " other than this version's (sha256 " + then->sha256 + ")";
        }
        if (now == nullptr) {
            return "recorded with " + stageOption(stage, then->link, then->name) +
                   (then->link ? "; give that link" : "; give that stage file") + " to replay it";
        }
        // Contents and the kind of option must both agree. Names are not compared, so a renamed
        // file with the same SHA-256 still matches.
        if (then->sha256 != now->sha256 || then->link != now->link) {
            return stageOption(*now) + " is not the stage " + number + " it was recorded with (" +
                   stageOption(stage, then->link, then->name) + ", sha256 " + then->sha256 + ")";
        }
    }
    return {};
}

}  // namespace script
