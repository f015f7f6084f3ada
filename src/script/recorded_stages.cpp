#include "script/recorded_stages.h"

#include "text/shown_name.h"

namespace script {
namespace {

constexpr std::string_view kStageLineStart = "# stage ";
constexpr std::string_view kHashStart = ": sha256 ";
constexpr std::string_view kFileStart = ", file ";
constexpr std::string_view kLinkStart = ", link ";
constexpr std::size_t kHashDigits = 64;
// Three names of this length still leave the first line well inside a
// script line's 4096 bytes.
constexpr std::size_t kLongestShownName = 1000;

const RecordedStageFile* stageFile(const std::vector<RecordedStageFile>& files, int stage) {
    for (const RecordedStageFile& file : files) {
        if (file.stage == stage) return &file;
    }
    return nullptr;
}

std::string stageOption(int stage, bool link, std::string_view shownName) {
    return (link ? "--stage-link " : "--stage-file ") + std::to_string(stage) + "=" +
           std::string(shownName);
}

std::string stageOption(const RecordedStageFile& given) {
    return stageOption(given.stage, given.link, shownFileName(given.name));
}

}  // namespace

std::string shownFileName(std::string_view name) {
    // Character by character, so that a cut never splits one or its escape.
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = text::firstCharacter(name.substr(at)).length;
        const std::string character = text::shownName(name.substr(at, length));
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
    for (const RecordedStageFile& file : stageFiles) {
        options += stageOption(file) + ' ';
        stageLines += std::string(kStageLineStart) + std::to_string(file.stage) +
                      std::string(kHashStart) + file.sha256 +
                      std::string(file.link ? kLinkStart : kFileStart) + shownFileName(file.name) +
                      '\n';
    }
    return "# pyoko " + std::string(version) + ", clock start " + start +
           "; replay with pyoko-sim --clock-start " + start + " " + options + "FILE\n" + stageLines;
}

bool readStageFileLine(std::string_view line, RecordedStageFile& file) {
    if (!line.starts_with(kStageLineStart)) return false;
    line.remove_prefix(kStageLineStart.size());
    if (line.empty() || line[0] < '1' || line[0] > '3') return false;
    const int stage = line[0] - '0';
    line.remove_prefix(1);
    if (!line.starts_with(kHashStart)) return false;
    line.remove_prefix(kHashStart.size());
    const std::string_view hash = line.substr(0, kHashDigits);
    if (hash.size() != kHashDigits ||
        hash.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        return false;
    }
    line.remove_prefix(kHashDigits);
    const bool link = line.starts_with(kLinkStart);
    if (!link && !line.starts_with(kFileStart)) return false;
    line.remove_prefix(kFileStart.size());
    file = RecordedStageFile{stage, link, {}, std::string(hash)};
    // The name as written, already shown as shownFileName() shows names;
    // only what an edited header may have added is escaped, so that no
    // message echoes a control character.
    for (std::size_t at = 0; at < line.size();) {
        const text::Utf8Character character = text::firstCharacter(line.substr(at));
        const std::string_view bytes = line.substr(at, character.length);
        const bool plain = character.wellFormed && !text::isControlCharacter(character.codePoint);
        file.name += plain ? std::string(bytes) : text::shownName(bytes);
        at += character.length;
    }
    return true;
}

std::string stageFilesMismatch(const std::vector<RecordedStageFile>& recorded,
                               const std::vector<RecordedStageFile>& given) {
    if (recorded.empty()) return {};
    for (int stage = 1; stage <= 3; ++stage) {
        const RecordedStageFile* then = stageFile(recorded, stage);
        const RecordedStageFile* now = stageFile(given, stage);
        const std::string number = std::to_string(stage);
        if (then != nullptr && now == nullptr) {
            return "recorded with " + stageOption(stage, then->link, then->name) +
                   (then->link ? "; give that link" : "; give that stage file") + " to replay it";
        }
        if (then == nullptr && now != nullptr) {
            return "recorded with the built-in stage " + number + ", not " + stageOption(*now);
        }
        if (then != nullptr && (then->sha256 != now->sha256 || then->link != now->link)) {
            return stageOption(*now) + " is not the stage " + number + " it was recorded with (" +
                   stageOption(stage, then->link, then->name) + ", sha256 " + then->sha256 + ")";
        }
    }
    return {};
}

}  // namespace script
