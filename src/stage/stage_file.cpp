#include "stage/stage_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "stage/layouts.h"
#include "stage/stage_text.h"

namespace {

std::string cannotRead(int error) { return std::string("cannot read: ") + std::strerror(error); }

// The whole file, or false with the reason. Reads at most one byte past the
// limit, so a device or a pipe without end cannot make it grow.
bool readBounded(const std::string& path, std::size_t limit, std::string& text,
                 std::string& reason) {
    int error = 0;
    const int file = platform::openFileToRead(path.c_str(), error);
    if (file < 0) {
        reason = error == EISDIR ? "a directory, not a file" : cannotRead(error);
        return false;
    }
    bool fine = true;
    if (const std::int64_t size = platform::fileSize(file);
        size >= 0 && static_cast<std::uint64_t>(size) > limit) {
        reason = "too large: " + std::to_string(size) + " bytes, a stage file has at most " +
                 std::to_string(limit);
        fine = false;
    }
    char buffer[16384];
    while (fine && text.size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - text.size());
        const long got = platform::readFile(file, buffer, static_cast<long>(wanted), error);
        if (got < 0) {
            reason = cannotRead(error);
            fine = false;
        } else if (got == 0) {
            break;
        } else {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    platform::closeFileToRead(file);
    if (fine && text.size() > limit) {
        reason = "too large: more than " + std::to_string(limit) +
                 " bytes, a stage file has at most " + std::to_string(limit);
        fine = false;
    }
    return fine;
}

bool readStageFile(const std::string& path, StageMap& map, std::string& text, std::string& error) {
    std::string reason;
    if (!readBounded(path, kMaxStageTextBytes, text, reason)) {
        error = path + ": " + reason;
        return false;
    }
    const StageTextRead read = readStageText(text);
    if (!read.problem.empty()) {
        error = describeStageFault(path, read);
        return false;
    }
    map = read.map;
    return true;
}

}  // namespace

bool readStageFile(const std::string& path, StageMap& map, std::string& error) {
    std::string text;
    return readStageFile(path, map, text, error);
}

bool useStageFiles(const std::vector<std::string>& choices, std::string& error,
                   std::vector<StageFileText>* texts) {
    std::array<StageMap, kStageCount> stages = runStages;
    std::array<bool, kStageCount> chosen{};
    std::vector<StageFileText> read;
    for (const std::string& choice : choices) {
        const bool wellFormed = choice.size() > 2 && choice[0] >= '1' &&
                                choice[0] < static_cast<char>('1' + kStageCount) &&
                                choice[1] == '=';
        if (!wellFormed) {
            error = "--stage-file takes N=FILE with N 1, 2 or 3, not '" + choice + "'";
            return false;
        }
        const int index = choice[0] - '1';
        if (chosen[index]) {
            error = "--stage-file gives stage " + choice.substr(0, 1) + " more than once";
            return false;
        }
        chosen[index] = true;
        StageFileText& file = read.emplace_back(StageFileText{index + 1, choice.substr(2), {}});
        if (!readStageFile(file.path, stages[index], file.text, error)) return false;
    }
    runStages = stages;
    if (texts != nullptr) *texts = std::move(read);
    return true;
}
