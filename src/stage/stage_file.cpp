#include "stage/stage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "stage/layouts.h"
#include "stage/stage_link.h"
#include "stage/stage_text.h"
#include "text/shown_name.h"
#include "text/whole_number.h"

namespace {

// The whole file, or false with the reason. Reads at most one byte past the
// limit, so a device or a pipe without end cannot make it grow.
bool readBounded(const std::string& path, std::size_t limit, std::string& text,
                 std::string& reason) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        reason = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool fine = ::fstat(file, &status) == 0;
    if (!fine) {
        reason = std::string("cannot read: ") + std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        reason = "a directory, not a file";
        fine = false;
    } else if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > limit) {
        reason = "too large: " + std::to_string(status.st_size) +
                 " bytes, a stage file has at most " + std::to_string(limit);
        fine = false;
    }
    char buffer[16384];
    while (fine && text.size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - text.size());
        const ssize_t got = ::read(file, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = std::string("cannot read: ") + std::strerror(errno);
            fine = false;
        } else if (got == 0) {
            break;
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(file);
    if (fine && text.size() > limit) {
        reason = "too large: more than " + std::to_string(limit) +
                 " bytes, a stage file has at most " + std::to_string(limit);
        fine = false;
    }
    return fine;
}

}  // namespace

bool readStageFile(const std::string& path, StageTextRead& read, std::string& error) {
    std::string text;
    std::string reason;
    if (!readBounded(path, kMaxStageTextBytes, text, reason)) {
        error = text::shownName(path) + ": " + reason;
        return false;
    }
    read = readStageText(text);
    if (!read.problem.empty()) {
        error = describeStageFault(path, read);
        return false;
    }
    return true;
}

bool readStageFile(const std::string& path, StageMap& map, std::string& error) {
    StageTextRead read;
    if (!readStageFile(path, read, error)) return false;
    map = read.map;
    return true;
}

namespace {

// What a run's stage N is chosen by so far, for the messages.
using ChosenBy = std::array<std::string, kStageCount>;

// The N of `choice` (`N=VALUE` given to `option`, N in the number grammar
// of every command line: 01 is 1), 0-based, and VALUE in `value`; or -1
// with the reason in `error`.
int chosenIndex(const std::string& choice, const std::string& option, const char* valueName,
                ChosenBy& chosenBy, std::string& value, std::string& error) {
    const std::size_t equals = choice.find('=');
    std::uint64_t stage = 0;
    const bool wellFormed =
        equals != std::string::npos && equals + 1 < choice.size() &&
        text::readWholeNumber(std::string_view(choice).substr(0, equals), 1, kStageCount, stage);
    if (!wellFormed) {
        error = option + " takes N=" + valueName + " with N 1, 2 or 3, not '" +
                text::shownName(choice) + "'";
        return -1;
    }
    const auto index = static_cast<int>(stage - 1);
    if (!chosenBy[index].empty()) {
        error = option + " gives stage " + std::to_string(stage) +
                (chosenBy[index] == option ? " more than once"
                                           : ", which " + chosenBy[index] + " gives already");
        return -1;
    }
    chosenBy[index] = option;
    value = choice.substr(equals + 1);
    return index;
}

}  // namespace

bool useStages(const std::vector<std::string>& files, const std::vector<std::string>& links,
               std::string& error) {
    std::array<StageMap, kStageCount> stages = runStages;
    ChosenBy chosenBy;
    std::string value;
    for (const std::string& choice : files) {
        const int index = chosenIndex(choice, "--stage-file", "FILE", chosenBy, value, error);
        if (index < 0 || !readStageFile(value, stages[index], error)) return false;
    }
    for (const std::string& choice : links) {
        const int index = chosenIndex(choice, "--stage-link", "TEXT", chosenBy, value, error);
        if (index < 0) return false;
        const StageTextRead read = readStageLink(value);
        if (!read.problem.empty()) {
            error = describeStageFault("--stage-link " + std::to_string(index + 1), read);
            return false;
        }
        stages[index] = read.map;
    }
    runStages = stages;
    return true;
}
