// pyoko-sim: runs the game's own frame loop on the headless platform from a
// script of held keys, optionally tracing every pass, and prints the
// best-times table at the end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "game/game.h"
#include "game/ghost.h"
#include "platform/headless/headless.h"
#include "platform/program_signals.h"
#include "script/script.h"
#include "sim/draw_records.h"
#include "sim/run_script.h"
#include "sim/trace.h"
#include "stage/stage_file.h"
#include "stage/stage_link.h"
#include "text/shown_name.h"
#include "title/best_times_csv.h"

namespace {

// Beyond this many characters, with the page's address before them, a link
// may be cut by a chat program.
constexpr std::size_t kLinkTextChatLength = 1900;

// CLI11 writes straight into these fields while it parses, so the initial values here are what a
// run gets when an option is absent.
struct Options {
    std::int64_t clockStart = headless::kDefaultClockStart;
    std::string tracePath;
    std::string scriptPath;
    std::vector<std::string> stageFiles;
    std::vector<std::string> stageLinks;
    std::string linkFile;
    std::string ghostPath;
    bool draws = false;
    // Passes are numbered from 1 and the option refuses anything lower, so 0 can never match a
    // pass.
    long drawsDumpPass = 0;  // 0: none
};

// Every option of pyoko-sim, in one place.
void defineOptions(CLI::App& app, Options& options) {
    // The calls below bind references into `options`, which therefore has to outlive the parse.
    cli::addVersion(app);
    app.add_option("--clock-start", options.clockStart,
                   "The virtual clock's first reading in milliseconds (default 10000000)")
        ->type_name("MS")
        ->transform(cli::wholeNumber(0, cli::kLatestClockStart));
    app.add_option("--trace", options.tracePath, "Write a CSV line per loop pass to FILE")
        ->type_name("FILE")
        ->check(cli::kNotEmpty);
    app.add_flag("--draws", options.draws,
                 "Add a 14th trace column: the CRC-32 of each pass's draw records");
    app.add_option("--draws-dump", options.drawsDumpPass,
                   "Print the draw records of loop pass PASS to stderr")
        ->type_name("PASS")
        ->transform(cli::wholeNumber(1, 2147483647));
    // A vector option would otherwise swallow the arguments after it; with extra arguments off,
    // `--stage-file 1=a.txt run.txt` leaves run.txt to be SCRIPT. The option is repeated to give
    // more stages.
    app.add_option("--stage-file", options.stageFiles,
                   "Play the stage in FILE as stage N (1, 2 or 3); up to three times")
        ->type_name("N=FILE")
        ->allow_extra_args(false);
    app.add_option("--stage-link", options.stageLinks,
                   "Play the stage of a shared link (or the TEXT after its #stage=) as stage N; "
                   "up to three times")
        ->type_name("N=TEXT")
        ->allow_extra_args(false);
    app.add_option("--link", options.linkFile,
                   "Print the text of a link to the stage in FILE (see --stage-link), with "
                   "its title and author but no other comment line, and run nothing: alone, "
                   "without SCRIPT")
        ->type_name("FILE")
        ->check(cli::kNotEmpty);
    app.add_option("--ghost", options.ghostPath,
                   "Race the chick of GHOST's run, a pyoko-sim script: drawn half transparent "
                   "(with --draws, as `ghost` records)")
        ->type_name("GHOST")
        ->check(cli::kNotEmpty);
    app.add_option("SCRIPT", options.scriptPath,
                   "Lines of `COUNT KEYS`: KEYS (L, R, J, B, E or -) held for COUNT passes")
        ->check(cli::kNotEmpty);
}

// Sharing a stage runs no game, so nothing of a run goes with --link; a run
// needs its script.
std::string misplacedOption(const CLI::App& app) {
    // Works on how often each option was given, so it is only meaningful after the parse. An empty
    // result means the combination is fine.
    if (app.count("--link") == 0) {
        return app.count("SCRIPT") == 0 ? "SCRIPT is required (or --link FILE)" : "";
    }
    // The positional SCRIPT is in this list too, so `--link a.txt run.txt` is turned down just as
    // `--link a.txt --draws` is. The first such option found is the one named.
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() != 0 && option->get_name() != "--link") {
            return "--link goes alone, without " + option->get_name();
        }
    }
    return "";
}

// The text of a link to the stage file at `path`, on stdout.
int printLink(const CLI::App& app, const std::string& path) {
    StageTextRead read;
    std::string error;
    if (!readStageFile(path, read, error)) return cli::refuse(app, error);
    // The link carries the stage's map plus what linkNotes keeps of the comment lines.
    const std::string text = stageLinkText(read.map, linkNotes(read.comments));
    std::printf("%s\n", text.c_str());
    // The note goes to stderr so that stdout holds nothing but the link, and the exit status stays
    // 0. A text of 1900 characters passes silently, one of 1901 gets the note.
    if (text.size() > kLinkTextChatLength) {
        std::fprintf(stderr,
                     "pyoko-sim: note: %zu characters; chat programs may cut a link longer than "
                     "about 2000 (shorter comment lines make it shorter)\n",
                     text.size());
    }
    return 0;
}

// As fopen(path, "w"), but a named pipe nobody reads fails at once (ENXIO)
// instead of waiting for a reader.
std::FILE* openTrace(const std::string& path) {
    // O_NONBLOCK is what makes opening a readerless pipe for writing fail; it makes no difference
    // to opening a regular file. O_TRUNC empties an existing trace at this point.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    // errno is left as open set it, for the caller's message. After a successful open the
    // nonblocking flag is cleared, since a slow pipe reader would otherwise make writes fail with
    // EAGAIN instead of waiting.
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    // A failed fdopen does not take over the descriptor, so it is still ours to close.
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    platform::posix::prepareProgramSignals("pyoko-sim");
    CLI::App app{"pyoko-sim: runs the game headless from a script of held keys.", "pyoko-sim"};
    Options options;
    defineOptions(app, options);
    // A negative status means carry on; anything else is the exit status of a program that is
    // already done.
    if (const int status = cli::parse(app, argc, argv); status >= 0) return status;
    if (const std::string misplaced = misplacedOption(app); !misplaced.empty()) {
        return cli::refuse(app, misplaced);
    }
    // Returns before the platform or the game is touched.
    if (app.count("--link") != 0) return printLink(app, options.linkFile);

    std::string error;
    std::vector<ChosenStage> chosenStages;
    // Has to come before the scripts are read: it fills chosenStages, against which their recorded
    // stage files are compared.
    if (!useStages(options.stageFiles, options.stageLinks, error, &chosenStages)) {
        return cli::refuse(app, error);
    }
    std::vector<script::RecordedStageFile> given;
    given.reserve(chosenStages.size());
    for (const ChosenStage& stage : chosenStages) {
        given.push_back(
            script::recordedStageFile(stage.stage, stage.link, stage.name, stage.contents));
    }
    // A recording is played only on the stage files it was made with.
    const auto readScript = [&given](const std::string& path) {
        // A parse error takes precedence, and the stage files are compared only for a script that
        // parsed. Whichever error remains gets the path put in front once, so SCRIPT and GHOST
        // messages can be told apart.
        script::ScriptParse read = script::readScriptFile(path);
        if (read.error.empty()) read.error = script::stageFilesMismatch(read.stageFiles, given);
        if (!read.error.empty()) read.error = text::shownName(path) + ": " + read.error;
        return read;
    };
    // Both scripts are read before the trace is opened, so a refused script leaves an existing
    // trace file as it was.
    const script::ScriptParse script = readScript(options.scriptPath);
    if (!script.error.empty()) return cli::refuse(app, script.error);
    script::ScriptParse ghost;
    if (!options.ghostPath.empty()) {
        ghost = readScript(options.ghostPath);
        if (!ghost.error.empty()) return cli::refuse(app, ghost.error);
    }

    // Stays null without --trace, which is how the later steps know there is nothing to write.
    std::FILE* trace = nullptr;
    if (!options.tracePath.empty()) {
        trace = openTrace(options.tracePath);
        if (trace == nullptr) {
            const std::string reason = errno == ENXIO ? "a named pipe that nothing reads"
                                                      : std::string(std::strerror(errno));
            return cli::refuse(
                app, "cannot write trace '" + text::shownName(options.tracePath) + "': " + reason);
        }
        // Takes the same flag as the traceLine calls below, keeping header and lines at the same
        // number of columns.
        std::fprintf(trace, "%s\n", sim::traceHeader(options.draws).c_str());
    }

    headless::reset(options.clockStart);
    // Recording every draw call costs time, so only when the picture is asked for.
    headless::setRecordDrawing(options.draws || options.drawsDumpPass != 0);
    Game game{};
    startGame(game);
    // The ghost gets the same clock start as the run it races. A script that yields no ghost is no
    // error: the note is printed and the run goes on without one.
    if (!options.ghostPath.empty() && !prepareGhost(ghost.steps, options.clockStart, game)) {
        std::fprintf(stderr, "pyoko-sim: note: %s starts no run of a stage; no ghost\n",
                     text::shownName(options.ghostPath).c_str());
    }
    // The callback sees just the sounds and drawings of its own pass, because runScript clears the
    // records before each one. A pass that leaves the loop gets no trace line. The result is
    // ignored, since Escape and the end of the script both lead on to the table.
    sim::runScript(script.steps, game, [&](long pass) {
        if (trace != nullptr) {
            std::fprintf(trace, "%s\n", sim::traceLine(pass, game, options.draws).c_str());
        }
        // Passes count across script lines: after `2 R` and `3 J`, --draws-dump 3 prints the first
        // J pass. A number beyond the script's end prints nothing.
        if (pass == options.drawsDumpPass) std::fputs(sim::drawRecords().c_str(), stderr);
    });
    endGame();
    if (trace != nullptr) {
        // ferror has to be asked before fclose, which ends the stream. fclose flushes what is
        // still buffered, so a full disk may show only there; both results count.
        const bool written = !std::ferror(trace);
        const int closed = std::fclose(trace);
        if (!written || closed != 0) {
            return cli::refuse(app, "cannot write trace '" + text::shownName(options.tracePath) +
                                        "': " + std::strerror(errno));
        }
    }
    // Reached only once the trace is completely written, so a failed trace prints no table.
    printBestTimes(stdout, game.best);
    return 0;
}
