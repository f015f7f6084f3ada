/*
 * Reads stage files within a size limit and applies the command line's choice of stages to the
 * run. A file passes through the bounded read and then the text parser, and either one's failure
 * becomes a one-line error. Choices from files and links are gathered in local copies, sharing one
 * record of which stage numbers are taken, and reach runStages and runStageCredits only after the
 * last one has succeeded.
 */
#include "stage/stage_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/file_errors.h"
#include "platform/platform.h"
#include "stage/layouts.h"
#include "stage/stage_link.h"
#include "stage/stage_text.h"
#include "text/shown_name.h"
#include "text/whole_number.h"

namespace {

std::string cannotRead(int error) { return "cannot read: " + platform::fileErrorText(error); }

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
    // A size known beforehand lets the message give the exact figure without reading the file. A
    // negative size decides nothing here, and the loop below finds any excess itself.
    if (const std::int64_t size = platform::fileSize(file);
        size >= 0 && static_cast<std::uint64_t>(size) > limit) {
        reason = "too large: " + std::to_string(size) + " bytes, a stage file has at most " +
                 std::to_string(limit);
        fine = false;
    }
    char buffer[16384];
    while (fine && text.size() <= limit) {
        // Appends to what `text` already holds and counts that toward the limit, so callers pass
        // it empty. With a limit of 10 and 8 bytes held it asks for at most 3: reaching 11 proves
        // the file too large. The request is at least 1 byte, so a result of 0 means the end of
        // the file.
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
    // Reached when the size was not known or the file held more than it reported; the rest is
    // unread, so no total can be given.
    if (fine && text.size() > limit) {
        reason = "too large: more than " + std::to_string(limit) +
                 " bytes, a stage file has at most " + std::to_string(limit);
        fine = false;
    }
    return fine;
}

}  // namespace

bool readStageFile(const std::string& path, StageTextRead& read, std::string& text,
                   std::string& error) {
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

namespace {

// What a run's stage N is chosen by so far, for the messages.
using ChosenBy = std::array<std::string, kStageCount>;

// The N of `choice` (`N=VALUE` given to `option`, N in the number grammar
// of every command line: 01 is 1), 0-based, and VALUE in `value`; or -1
// with the reason in `error`.
int chosenIndex(const std::string& choice, const std::string& option, const char* valueName,
                ChosenBy& chosenBy, std::string& value, std::string& error) {
    // Splits at the first '=', so a value may hold more of them: "2=a=b.txt" is stage 2 from
    // "a=b.txt". An empty value is refused.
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
    // An empty entry means the stage is still free. Files and links share the array, so
    // --stage-file 1=A with --stage-link 1=B is refused just like the same option given twice for
    // stage 1.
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

bool readStageFile(const std::string& path, StageTextRead& read, std::string& error) {
    std::string text;
    return readStageFile(path, read, text, error);
}

bool readStageFile(const std::string& path, StageMap& map, std::string& error) {
    StageTextRead read;
    if (!readStageFile(path, read, error)) return false;
    // Assigned only after success, so a failed read leaves the caller's map as it was.
    map = read.map;
    return true;
}

bool useStages(const std::vector<std::string>& files, const std::vector<std::string>& links,
               std::string& error, std::vector<ChosenStage>* chosen) {
    // Work on copies: a failure at the third choice must not leave the first two in place.
    std::array<StageMap, kStageCount> stages = runStages;
    std::array<StageCredit, kStageCount> credits = runStageCredits;
    ChosenBy chosenBy;
    std::vector<ChosenStage> sources;
    std::string value;
    for (const std::string& choice : files) {
        const int index = chosenIndex(choice, "--stage-file", "FILE", chosenBy, value, error);
        if (index < 0) return false;
        // The reference stays valid because nothing is added to `sources` before the next choice;
        // the file's text is read straight into its entry.
        ChosenStage& source = sources.emplace_back(ChosenStage{index + 1, false, value, {}});
        StageTextRead read;
        if (!readStageFile(source.name, read, source.contents, error)) return false;
        stages[index] = read.map;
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
        credits[index] = creditOf(read.comments);
        // Stored without blanks or the address around it, so a whole link and its bare text are
        // recorded alike.
        const std::string bare(stageLinkTextOf(value));
        sources.push_back(ChosenStage{index + 1, true, bare, bare});
    }
    runStages = stages;
    runStageCredits = credits;
    if (chosen != nullptr) *chosen = std::move(sources);
    return true;
}
