/*
 * Carries the session options through the life of the game: beginSession loads the scripts, opens
 * the recording and sets up the platform, afterLoopPass follows each loop pass, and endSession or
 * abandonSession closes the recording. What they share is in Session. Its `active` is set only for
 * a demo or a recording, so with a ghost alone afterLoopPass and endSession return at once. Faults
 * are printed here, which leaves the caller only the exit status to choose.
 */
#include "app/session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "platform/file_errors.h"
#include "platform/session.h"
#include "script/script.h"
#include "text/shown_name.h"
#include "title/best_times_csv.h"

#ifndef PYOKO_VERSION
#define PYOKO_VERSION "unknown"
#endif

namespace {

// Read as pyoko-sim reads it, with the same bounds on lines and passes and
// the same check of the stage files it was recorded with.
bool loadScript(const char* role, const std::string& path, const SessionOptions& options,
                script::ScriptSteps& steps) {
    // The local does not hide the namespace of the same name: before `::` only namespaces and
    // types are looked up. Stage files are compared only after a clean parse, so a parse error is
    // never replaced by a mismatch.
    script::ScriptParse script = script::readScriptFile(path);
    if (script.error.empty())
        script.error = script::stageFilesMismatch(script.stageFiles, options.stageFiles);
    if (!script.error.empty()) {
        const std::string problem =
            std::string(role) + " script '" + text::shownName(path) + "': " + script.error;
        std::fprintf(stderr, "pyoko: %s\n", cli::shortened(problem).c_str());
        return false;
    }
    // Reached only without an error, so a refused script leaves the caller's steps untouched.
    steps = std::move(script.steps);
    return true;
}

bool openRecording(const SessionOptions& options, Session& session) {
    const int error = script::startRecording(
        session.file, options.recordFile.c_str(), options.force,
        script::recordingHeader(PYOKO_VERSION, options.clockStart, options.stageFiles));
    const std::string file = "'" + text::shownName(options.recordFile) + "'";
    // Kept apart from the other errors because the user can settle it with --force.
    if (error == EEXIST) {
        std::fprintf(stderr, "pyoko: %s\n",
                     cli::shortened(file + " exists; give --force to record over it").c_str());
        return false;
    }
    if (error != 0) {
        std::fprintf(
            stderr, "pyoko: %s\n",
            cli::shortened("cannot record to " + file + ": " + platform::fileErrorText(error))
                .c_str());
        return false;
    }
    // Set only after the file was opened, as abandonSession and endSession go by this flag. The
    // name is copied because endSession is not given the options.
    session.recording = true;
    session.recordFile = options.recordFile;
    return true;
}

}  // namespace

void addSessionOptions(CLI::App& app, SessionOptions& options) {
    app.add_option("--demo", options.demoScript,
                   "Play the keys of a pyoko-sim script instead of the keyboard's (Escape "
                   "still quits)")
        ->type_name("SCRIPT")
        ->check(cli::kNotEmpty);
    CLI::Option* record =
        app.add_option("--record", options.recordFile,
                       "Write the keys of every loop pass to FILE as a pyoko-sim script")
            ->type_name("FILE")
            ->check(cli::kNotEmpty);
    app.add_option("--ghost", options.ghostScript,
                   "Race the chick of a pyoko-sim script's run, drawn half transparent")
        ->type_name("SCRIPT")
        ->check(cli::kNotEmpty);
    app.add_flag("--force", options.force, "Let --record replace an existing FILE")->needs(record);
    // A function instead of a plain variable, to note that the option was given: `--clock-start
    // 10000000` equals the default, so the value alone cannot tell. The lambda holds `options` by
    // reference, so they must outlive the parsing.
    app.add_option_function<std::int64_t>(
           "--clock-start",
           [&options](const std::int64_t& ms) {
               options.clockStart = ms;
               options.clockStartGiven = true;
           },
           "The game clock's first reading with --demo, --record or --ghost (default "
           "10000000)")
        ->type_name("MS")
        ->transform(cli::wholeNumber(0, cli::kLatestClockStart));
}

bool beginSession(const SessionOptions& options, Session& session) {
    const bool demo = !options.demoScript.empty();
    const bool record = !options.recordFile.empty();
    const bool ghost = !options.ghostScript.empty();
    if (ghost && !loadScript("ghost", options.ghostScript, options, session.ghost)) return false;
    // A ghost alone needs no active session, and its clock start is used by the caller's
    // prepareGhost. With none of the three options, a given --clock-start would have no effect and
    // is refused.
    if (!demo && !record) {
        if (!options.clockStartGiven || ghost) return true;
        std::fprintf(stderr, "pyoko: --clock-start is for --demo, --record or --ghost\n");
        return false;
    }
    script::ScriptSteps steps;
    if (demo && !loadScript("demo", options.demoScript, options, steps)) return false;
    // The last step here that can fail, so a bad ghost or demo script is refused before any
    // recording file is opened.
    if (record && !openRecording(options, session)) return false;

    session.active = true;
    platform::useGameClock(options.clockStart);
    if (demo) {
        session.demo = true;
        script::startPlayback(session.playback, std::move(steps));
        platform::fixActionsPerPass(platform::PassActions::Given);
        // afterLoopPass supplies keys only for the pass after the one just run, so the first pass
        // gets its keys here.
        platform::setNextPassActions(script::nextPassKeys(session.playback));
    } else {
        platform::fixActionsPerPass(platform::PassActions::Live);
    }
    return true;
}

void abandonSession(Session& session) {
    if (session.recording) script::abandonRecording(session.file);
}

void afterLoopPass(Session& session) {
    // The count is unchanged when the loop pass ended before starting a platform pass. Without
    // this test the previous pass would be recorded twice and a demo would move on by one pass too
    // many.
    if (!session.active || platform::passesStarted() == session.passesDone) return;
    session.passesDone = platform::passesStarted();
    // With --demo and --record together both branches run, and the demo's passes are what is
    // recorded.
    if (session.recording) script::recordPass(session.file, platform::passActions());
    if (session.demo) platform::setNextPassActions(script::nextPassKeys(session.playback));
}

int endSession(Session& session, const BestTimes& best) {
    if (!session.active) return 0;
    int status = 0;
    if (session.recording) {
        const int error = script::finishRecording(session.file);
        if (error != 0) {
            // A recording that never got its name left the file as it was.
            std::fprintf(stderr, "pyoko: writing the recording '%s' failed: %s%s\n",
                         text::shownName(session.recordFile).c_str(), std::strerror(error),
                         session.file.named ? "" : "; the file is as it was before");
            status = 1;
        }
    }
    // Printed even after a failed recording, whose only effect on the result is status 1.
    printBestTimes(stdout, best);
    std::fflush(stdout);
    return status;
}
