// pyoko-solve: finds a short clear of a stage in play frames, checks the
// answer by replaying it through the real frame loop and writes it as a
// pyoko-sim script.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/platform.h"
#include "platform/posix_files.h"
#include "platform/program_signals.h"
#include "solve/report.h"
#include "solve/solver.h"
#include "stage/layouts.h"
#include "stage/stage_file.h"
#include "stage/stage_link.h"
#include "text/shown_name.h"

namespace {

// Turns the command line into one search and its answer into an exit status. main reads the
// options, puts a custom stage in slot 0 of runStages, and opens the --out file before the search
// starts. What the search returns is first described on stdout; a clear is then written as a
// script, and that same text is replayed before any of it is saved. OutFile is shared by openOut,
// writeOut and each early return of main, so that a run that fails leaves no new empty file
// behind. With --report, solveAndReport takes over before any of the output steps here.
constexpr int kNotCleared = 1;
// The replay of a found clear gave another pass or another number of deaths. It has a status of
// its own, so that a script calling the program can tell this from a stage without a clear (1); a
// clear that replays as found gives 0.
constexpr int kReplayMismatch = 3;

// The search's own settings sit in `solve` and go to solveStage as they are; the other fields are
// used only by main and the printing functions. An empty outPath or report means the option was
// not given.
struct Options {
    solve::SolveOptions solve;
    std::string stageFile;
    std::string stageLink;
    std::string outPath;
    bool progress = false;
    std::string report;
};

// Every option of pyoko-solve, in one place.
void defineOptions(CLI::App& app, Options& options) {
    cli::addVersion(app);
    // The option pointers are kept only to declare, further down, which of the three stage sources
    // exclude each other.
    CLI::Option* stage =
        app.add_option("--stage", options.solve.stage, "Solve built-in stage N (1, 2 or 3)")
            ->type_name("N")
            ->transform(cli::wholeNumber(1, 3));
    CLI::Option* stageFile =
        app.add_option("--stage-file", options.stageFile,
                       "Solve the stage in FILE, played as stage 1 (instead of --stage)")
            ->type_name("FILE")
            ->check(cli::kNotEmpty);
    CLI::Option* stageLink =
        app.add_option("--stage-link", options.stageLink,
                       "Solve the stage of a shared link (or the TEXT after its #stage=), "
                       "played as stage 1 (instead of --stage)")
            ->type_name("TEXT")
            ->check(cli::kNotEmpty);
    // In CLI11 an exclusion works both ways, so these three calls cover each pair of the three
    // sources. They allow at most one; that at least one is given is checked in main after
    // parsing.
    stage->excludes(stageFile);
    stage->excludes(stageLink);
    stageFile->excludes(stageLink);
    app.add_option("--out", options.outPath,
                   "Write the clear to SCRIPT, a pyoko-sim script from program start")
        ->type_name("SCRIPT")
        ->check(cli::kNotEmpty);
    // The defaults named in the help texts from here on are plain words: nothing in this function
    // sets them. They must be kept equal to the initial values in SolveOptions by hand.
    app.add_option("--max-frames", options.solve.maxFrames,
                   "Give up after F play frames (default 3000)")
        ->type_name("F")
        ->transform(cli::wholeNumber(1, 100000));
    app.add_option("--beam", options.solve.beam,
                   "Keep at most K states per frame; 0 keeps all (default 24000)")
        ->type_name("K")
        ->transform(cli::wholeNumber(0, 100000000));
    app.add_option("--max-memory", options.solve.maxMemoryMiB,
                   "Keep the search within MIB mebibytes, narrowing it if need be (default 1024)")
        ->type_name("MIB")
        ->transform(cli::wholeNumber(128, 1048576));
    app.add_option("--max-seconds", options.solve.maxSeconds,
                   "Answer within S seconds of this project's machine, counted in frames "
                   "simulated (4000000 a second) so that the answer is the same on any machine, "
                   "narrowing the search to fit (default 60)")
        ->type_name("S")
        ->transform(cli::wholeNumber(2, 1000000));
    // This upper limit does not depend on the other options. main checks the value again after
    // parsing, against a limit worked out from --max-frames.
    app.add_option("--clock-start", options.solve.clockStart,
                   "The virtual clock's first reading in milliseconds (default 10000000)")
        ->type_name("MS")
        ->transform(cli::wholeNumber(0, cli::kLatestClockStart));
    // Only the flag is stored here. The larger limits are set in main, once it is known whether
    // --max-seconds and --max-memory were given.
    app.add_flag("--prove", options.solve.prove,
                 "Spend up to 30 minutes and 8 GiB (unless --max-seconds or --max-memory say "
                 "otherwise) proving the clear the fewest frames possible, or narrowing the gap");
    app.add_flag("--progress", options.progress,
                 "One line per frame on stderr: frame, states kept, map sets");
    // excludes() with a name looks the option up at once and throws if it is not defined yet, so
    // --report must stay below --out and --progress.
    app.add_option("--report", options.report,
                   "Tell the search as FORMAT on stdout instead: 'lines', one fact a line for a "
                   "program to read (progress, the result, the clearing script)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"lines"}))
        ->excludes("--out")
        ->excludes("--progress");
}

// The --out file, opened before the search so that a path that cannot be
// written is refused at once, and removed again if this run made it and
// writes nothing into it.
struct OutFile {
    int descriptor = -1;
    std::string path;
    std::string created;  // the file this run made, at the end of any links

    // Acts only while the descriptor is still open, that is, when writeOut never took it over: no
    // clear was found, or the replay disagreed. A file that was there before the run has an empty
    // `created` and is left alone.
    ~OutFile() {
        if (descriptor < 0) return;
        ::close(descriptor);
        if (!created.empty()) ::unlink(created.c_str());
    }
};

// Returns false with `error` filled in if the path cannot be opened for writing. The contents of
// an existing file are untouched so far, as nothing here truncates it.
bool openOut(const std::string& path, OutFile& out, std::string& error) {
    out.path = path;
    // Opening waits for nothing: a named pipe nobody reads is refused at once.
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // Tried without O_CREAT first, because a plain O_CREAT would not tell whether the file was
    // already there, and the cleanup must delete only what this run made.
    out.descriptor = ::open(path.c_str(), kFlags);
    if (out.descriptor < 0 && errno == ENOENT) {
        // A link that leads nowhere yet stays a link to the new file.
        const std::string name = platform::posix::savedName(path);
        // O_EXCL makes the call fail if something else created the file since the first try, so
        // `created` never names a file of another program.
        out.descriptor = ::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        if (out.descriptor >= 0) out.created = name;
    }
    // Reached by either open failing; errno is then that of the last one tried. ENXIO gets words
    // of its own, since the system's text for it would not tell the user that the pipe lacks a
    // reader.
    if (out.descriptor < 0) {
        const std::string reason =
            errno == ENXIO ? "a named pipe that nothing reads" : std::string(std::strerror(errno));
        error = "cannot write '" + text::shownName(path) + "': " + reason;
        return false;
    }
    // A reader there, the text goes to it at its pace.
    ::fcntl(out.descriptor, F_SETFL, ::fcntl(out.descriptor, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// Takes over the descriptor: it is closed and set to -1 on both paths, so the destructor of
// OutFile has nothing left to do, whether the write succeeds or fails.
bool writeOut(OutFile& out, const std::string& text, std::string& error) {
    // A file is replaced whole, so that a full disk leaves the old one as it
    // was; a device or a pipe takes the text as it comes.
    struct stat status {};
    bool written = ::fstat(out.descriptor, &status) == 0;
    int fault = written ? 0 : errno;
    if (written && S_ISREG(status.st_mode)) {
        ::close(out.descriptor);
        // Without this the destructor would close the number a second time and unlink the file
        // just written.
        out.descriptor = -1;
        fault = platform::writeWholeFile(out.path.c_str(), text.data(), text.size());
        written = fault == 0;
        // The destructor no longer removes the file, so the empty one this run made is removed
        // here.
        if (!written && !out.created.empty()) ::unlink(out.created.c_str());
    } else {
        // A pipe may take less than it is offered: of 5000 bytes it may accept 4096, and the next
        // round offers the other 904. A signal before any byte was taken (EINTR) only repeats the
        // call.
        for (std::size_t done = 0; written && done < text.size();) {
            const ssize_t wrote = ::write(out.descriptor, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            written = wrote > 0;
            if (written) done += static_cast<std::size_t>(wrote);
        }
        // Some errors show only when the descriptor is closed, so a failed close counts as a
        // failed write.
        if (written) written = ::close(out.descriptor) == 0;
        if (!written) fault = errno;
        if (!written) ::close(out.descriptor);
        out.descriptor = -1;
    }
    if (!written) {
        error = "cannot write '" + text::shownName(out.path) + "': " + std::strerror(fault);
    }
    return written;
}

double mebibytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// The most memory the process has held so far. A web page's heap only ever
// grows, so its size is that peak; there the system keeps no count.
double peakBytes() {
#ifdef __EMSCRIPTEN__
    return static_cast<double>(emscripten_get_heap_size());
#else
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in units of 1024 bytes: a reading of 2048 is 2 MiB.
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
#endif
}

// Printed for a failed search as well as for a clear. In the counters and frame numbers tested
// below, 0 stands for "did not happen", and the line or clause that belongs to it is left out.
void printStats(const Options& options, const solve::SearchStats& stats, double seconds) {
    std::printf(
        "search: %lld states kept over all frames (widest frame %d with %lld), %lld left out by "
        "the beam, %lld map sets, %lld frames simulated, tables planned within %.1f MiB, peak "
        "memory %.1f MiB, %.2f s\n",
        static_cast<long long>(stats.states), stats.widestFrameNumber,
        static_cast<long long>(stats.widestFrame), static_cast<long long>(stats.dropped),
        static_cast<long long>(stats.mapSets), static_cast<long long>(stats.trials),
        mebibytes(static_cast<double>(stats.plannedBytes)), mebibytes(peakBytes()), seconds);
    if (stats.compactions != 0) {
        std::printf(
            "memory: to stay within %ld MiB the search dropped the paths no state continues %d "
            "times and forgot the states of earlier frames %d times",
            options.solve.maxMemoryMiB, stats.compactions, stats.forgettings);
        if (stats.memoryNarrowedBeam != 0) {
            std::printf(", and narrowed the beam to %ld from frame %d", stats.memoryNarrowedBeam,
                        stats.memoryNarrowedAtFrame);
        }
        std::printf("\n");
    }
    if (stats.timeNarrowedAtFrame != 0) {
        std::printf(
            "time: to answer within %ld s (%lld frames simulated) the search narrowed the beam "
            "from frame %d, to %ld at the narrowest\n",
            options.solve.maxSeconds,
            static_cast<long long>(solve::trialBudget(options.solve.maxSeconds)),
            stats.timeNarrowedAtFrame, stats.timeNarrowestBeam);
    }
    if (stats.firstClearHoldingSpace != 0) {
        std::printf(
            "note: a clear holding Space (which the title does not record) came at frame "
            "%d\n",
            stats.firstClearHoldingSpace);
    }
}

// The clear beside the fewest frames any clear can take, as far as known.
void printBound(int stage, const solve::SolveResult& result, const solve::ReplayResult& replay) {
    // The seconds come from the replay's stage clock, not from the frame count. Without a proof
    // the two frame numbers show the gap: a clear of 1210 frames with a bound of 1190 can be
    // beaten by at most 20.
    std::printf("stage %d: %d frames (%.3f s)", stage, result.frames,
                static_cast<double>(replay.seconds));
    if (result.provenMinimum) {
        std::printf(", proven minimum\n");
    } else {
        std::printf("; no clear can take fewer than %d frames\n", result.lowerBound);
    }
}

// What each search of --prove did.
void printPasses(const std::vector<solve::ProvePass>& passes) {
    for (const solve::ProvePass& pass : passes) {
        // Only what the search did: a beam the limits narrowed kept fewer
        // states than asked, and with no clear known nothing was pruned.
        if (pass.beam != 0) {
            // A beam of 0 keeps all states, so the wording then depends on whether a clear was
            // already known to prune against.
            std::printf("prove: a search keeping %ld states a frame", pass.beam);
        } else if (pass.knownClear != 0) {
            std::printf("prove: a search keeping every state that could beat %d frames",
                        pass.knownClear);
        } else {
            std::printf("prove: a search keeping every state");
        }
        if (pass.narrowedAtFrame != 0) {
            std::printf(
                ", narrowed by the limits from frame %d (to %ld states a frame at the "
                "narrowest),",
                pass.narrowedAtFrame, pass.narrowestBeam);
        }
        // What pass.frames means depends on how the pass ended: the length of the clear found, or
        // the frame at which time ran out. For the other endings it is not printed.
        if (pass.end == solve::SearchEnd::Cleared) {
            std::printf(" found a clear of %d frames", pass.frames);
        } else if (pass.end == solve::SearchEnd::TimeRanOut) {
            std::printf(" ran out of time at frame %d", pass.frames);
        } else {
            std::printf(" found no clear");
        }
        std::printf(" (no clear can take fewer than %d frames), %.1f s\n", pass.lowerBound,
                    pass.seconds);
    }
}

// Picks the strongest statement the search supports, and the order of the tests matters: a search
// that was stopped, or that left states out, must not reach the "cannot be cleared" texts at the
// end. Returns kNotCleared in each case.
int reportNotCleared(const Options& options, const solve::SolveResult& result) {
    const solve::SolveOptions& solve = options.solve;
    const solve::SearchStats& stats = result.stats;
    if (result.end == solve::SearchEnd::TimeRanOut) {
        // Two limits can end a search with TimeRanOut: wall time, and the count of simulated
        // frames. Only for the second does the text suggest a larger --max-seconds.
        if (stats.wallStopped) {
            std::printf(
                "pyoko-solve: no clear found: the machine is too busy: %ld s of wall time (%ld "
                "times --max-seconds) stopped the search at frame %d (beam %ld); furthest column "
                "reached %d at frame %d\n",
                solve.maxSeconds * solve::kWallSecondsPerSecond, solve::kWallSecondsPerSecond,
                result.frames, solve.beam, stats.furthestColumn, stats.furthestFrame);
        } else {
            std::printf(
                "pyoko-solve: no clear found: the time limit of %ld s (%lld frames simulated) "
                "stopped the search at frame %d (beam %ld); furthest column reached %d at frame "
                "%d; --max-seconds gives it longer\n",
                solve.maxSeconds, static_cast<long long>(solve::trialBudget(solve.maxSeconds)),
                result.frames, solve.beam, stats.furthestColumn, stats.furthestFrame);
        }
        return kNotCleared;
    }
    std::printf(
        "pyoko-solve: no clear found within %d frames (beam %ld); furthest column reached %d "
        "at frame %d\n",
        solve.maxFrames, solve.beam, stats.furthestColumn, stats.furthestFrame);
    // The four %s build one optional clause. With both limits hit it reads " (the search narrowed
    // it to keep within --max-memory and --max-seconds)"; with memory alone it ends
    // "--max-memory)"; with neither it is empty.
    if (!solve::searchedEveryState(result)) {
        const bool memory = stats.memoryNarrowedBeam != 0;
        const bool time = stats.timeNarrowedAtFrame != 0;
        std::printf(
            "pyoko-solve: the beam left out %lld states; a wider --beam may find a "
            "clear%s%s%s%s\n",
            static_cast<long long>(stats.dropped),
            memory || time ? " (the search narrowed it to keep within " : "",
            memory ? "--max-memory" : "", memory && time ? " and " : "",
            time     ? "--max-seconds)"
            : memory ? ")"
                     : "");
        return kNotCleared;
    }
    // No state was left out, so none of them clears: a proof, not a guess.
    const char* recorded = stats.firstClearHoldingSpace != 0 ? " so that the title records it" : "";
    // With no state left, the proof holds for any number of frames. Otherwise the search stopped
    // at --max-frames, and the proof reaches only that far. If a clear holding Space was seen,
    // both texts are limited to clears the title records.
    if (result.end == solve::SearchEnd::NoStateLeft) {
        std::printf(
            "pyoko-solve: the stage cannot be cleared%s: by frame %d every state it can "
            "reach had been tried\n",
            recorded, result.frames);
    } else {
        std::printf(
            "pyoko-solve: the stage cannot be cleared%s within %d frames: no frame "
            "filled the beam, so every state it can reach in that time was tried\n",
            recorded, solve.maxFrames);
    }
    return kNotCleared;
}

}  // namespace

int main(int argc, char** argv) {
    platform::posix::prepareProgramSignals("pyoko-solve");
    CLI::App app{"pyoko-solve: finds a short clear of a stage with the game's own frame code.",
                 "pyoko-solve"};
    Options options;
    defineOptions(app, options);
    // A status of 0 or more ends the program here; a negative one means the options were read and
    // the run goes on.
    if (const int status = cli::parse(app, argc, argv); status >= 0) return status;
    if (app.count("--stage") == 0 && app.count("--stage-file") == 0 &&
        app.count("--stage-link") == 0) {
        return cli::refuse(app, "no --stage, --stage-file or --stage-link given");
    }
    // This limit depends on --max-frames, so it can be worked out only after all options are
    // parsed.
    const std::int64_t latestStart = solve::latestClockStart(options.solve.maxFrames);
    if (options.solve.clockStart > latestStart) {
        return cli::refuse(app, "--clock-start must be 0 to " + std::to_string(latestStart) +
                                    " with --max-frames " +
                                    std::to_string(options.solve.maxFrames) +
                                    ": the clock must not wrap at 2147483647 during the search");
    }
    std::string error;
    // A stage from a file or a link takes the place of built-in stage 1 for this run, which is why
    // the stage number is set to 1 with it.
    if (app.count("--stage-file") != 0) {
        if (!readStageFile(options.stageFile, runStages[0], error)) return cli::refuse(app, error);
        options.solve.stage = 1;
    }
    if (app.count("--stage-link") != 0) {
        const StageTextRead read = readStageLink(options.stageLink);
        if (!read.problem.empty())
            return cli::refuse(app, describeStageFault("--stage-link", read));
        // Copied only after the problem check, so a faulty link never reaches the stage table.
        runStages[0] = read.map;
        options.solve.stage = 1;
    }
    // solveAndReport gets the options as parsed, before the --prove limits are raised below.
    if (!options.report.empty()) return solve::solveAndReport(options.solve);
    // Declared here so that it outlives the search and the replay: each return from here on runs
    // its destructor, which removes an unused new file.
    OutFile out;
    if (!options.outPath.empty() && !openOut(options.outPath, out, error)) {
        return cli::refuse(app, error);
    }
    if (options.progress) options.solve.progress = stderr;
    const int stage = options.solve.stage;

    // The time limit counts from the program's start, options.solve.started.
    const auto searchStarted = std::chrono::steady_clock::now();
    if (options.solve.prove) {
        // Whether the option was given is tested, not its value: --prove with --max-seconds 60
        // keeps 60, although 60 is also the default.
        if (app.count("--max-seconds") == 0) options.solve.maxSeconds = solve::kProveSeconds;
        if (app.count("--max-memory") == 0) options.solve.maxMemoryMiB = solve::kProveMemoryMiB;
    }
    std::vector<solve::ProvePass> passes;
    const solve::SolveResult result = solve::solveStage(options.solve, &passes);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - searchStarted;
    printStats(options, result.stats, took.count());
    if (options.solve.prove) printPasses(passes);
    if (!result.cleared) return reportNotCleared(options, result);

    char comment[160];
    // The longest text three int values can give is 77 characters, well within the buffer.
    std::snprintf(comment, sizeof comment, "pyoko-solve: stage %d in %d play frames, %d deaths",
                  stage, result.frames, result.deaths);
    const std::string script = solve::clearScript(stage, result.inputs, comment);
    // The replay reads the very text that would be saved, so it tests the script's writing as well
    // as the search. It needs the same clock start as the search.
    const solve::ReplayResult replay = solve::replayScript(script, stage, options.solve.clockStart);
    // Pass 1 is the title frame, so play frame F is pass F + 1.
    if (replay.clearPass != result.frames + 1 || replay.deaths != result.deaths) {
        std::fprintf(stderr,
                     "pyoko-solve: the replay disagrees with the search: cleared in pass %ld with "
                     "%d deaths, expected pass %d with %d\n",
                     replay.clearPass, replay.deaths, result.frames + 1, result.deaths);
        return kReplayMismatch;
    }
    std::printf(
        "pyoko-solve: stage %d cleared in %d play frames with %d deaths; the stage clock "
        "shows %.3f s\n",
        stage, result.frames, result.deaths, static_cast<double>(replay.seconds));
    printBound(stage, result, replay);

    // Comes last, so that a script which failed its replay never replaces an older file.
    if (out.descriptor >= 0 && !writeOut(out, script, error)) return cli::refuse(app, error);
    return 0;
}
