/*
 * Turns the command line into one of three runs: the stage exchange, the stage editor, or the game
 * with an optional demo, recording and ghost. Options are all declared, then parsed, then acted
 * on, and the first two runs return before any session is begun. For the game the order matters:
 * the chosen stages go into the session options, beginSession reads them, startGame follows, and
 * the loop pairs each runLoopPass with an afterLoopPass. endSession comes last and gives the exit
 * status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/exchange_client.h"
#include "app/session.h"
#include "cli/command_line.h"
#include "editor/editor.h"
#include "editor/open_file.h"
#include "editor/share.h"
#include "game/game.h"
#include "game/ghost.h"
#include "platform/exchange_key.h"
#include "platform/program_signals.h"
#include "stage/stage_file.h"
#include "text/shown_name.h"

int main(int argc, char** argv) {
    platform::posix::prepareProgramSignals("pyoko");
    // The command line comes before the platform, so that --help, --version
    // and a bad file need no display.
    CLI::App app{"Pyoko: a small trap platformer. Reach the flag; nothing is what it seems.",
                 "pyoko"};
    cli::addVersion(app);
    std::vector<std::string> stageFiles;
    // A vector option in CLI11 would go on taking the arguments after it as values; with
    // allow_extra_args(false) each --stage-file takes one, and repeating the option adds to the
    // vector.
    app.add_option("--stage-file", stageFiles,
                   "Play the stage in FILE as stage N (1, 2 or 3) instead of the built-in one; "
                   "up to three times")
        ->type_name("N=FILE")
        ->allow_extra_args(false);
    std::vector<std::string> stageLinks;
    app.add_option("--stage-link", stageLinks,
                   "Play the stage in a shared link (or the TEXT after its #stage=) as stage N; "
                   "up to three times")
        ->type_name("N=TEXT")
        ->allow_extra_args(false);
    SessionOptions sessionOptions;
    // Must come before --edit and --exchange are added: their excludes() look up --demo, --record,
    // --ghost and --clock-start by name, and CLI11 throws for a name it does not have yet.
    addSessionOptions(app, sessionOptions);
    std::string editFile;
    // Kept as a pointer so that the options below can be tied to it with needs() and excludes().
    CLI::Option* edit =
        app.add_option("--edit", editFile,
                       "Open the stage editor on FILE (a new FILE starts from an empty stage "
                       "with a floor)")
            ->type_name("FILE")
            ->check(cli::kNotEmpty)
            ->excludes("--stage-file", "--stage-link", "--demo", "--record", "--ghost",
                       "--clock-start");
    int fromStage = 0;
    app.add_option("--from", fromStage, "Start a new FILE of --edit from built-in stage N")
        ->type_name("N")
        ->transform(cli::wholeNumber(1, kStageCount))
        ->needs(edit);
    std::string fromLink;
    app.add_option("--from-link", fromLink,
                   "Start a new FILE of --edit from the stage of a received link (or the TEXT "
                   "after its #stage=), with its title and author")
        ->type_name("TEXT")
        ->check(cli::kNotEmpty)
        ->needs(edit)
        ->excludes("--from");
    std::string shareAddress;
    app.add_option("--share-address", shareAddress,
                   "The web page's address the editor's share puts before #stage= (without it "
                   "the share gives the link's text alone)")
        ->type_name("URL")
        ->check(cli::kNotEmpty)
        ->needs(edit);
    std::string exchangeAddress;
    app.add_option("--exchange", exchangeAddress,
                   "List the stages of the stage exchange at URL, play them and send the runs "
                   "to be verified")
        ->type_name("URL")
        ->check(cli::kNotEmpty)
        ->excludes("--stage-file", "--stage-link", "--demo", "--record", "--ghost", "--clock-start",
                   edit);
    // The test is >= 0 because --help and --version end the program with 0, while -1 means go on.
    if (const int status = cli::parse(app, argc, argv); status >= 0) return status;
    if (!exchangeAddress.empty()) {
        std::string key;
        std::string error;
        if (!platform::exchangeKey(key, error)) return cli::refuse(app, "exchange key: " + error);
        // --clock-start is excluded with --exchange, so the clock start passed here is the default
        // of SessionOptions. Any result but 0 becomes -1.
        return runExchange(std::move(exchangeAddress), std::move(key), sessionOptions.clockStart) ==
                       0
                   ? 0
                   : -1;
    }
    if (!editFile.empty()) {
        Document document;
        std::string error;
        // --from and --from-link exclude each other, so no built-in stage is dropped when the link
        // is taken; without either, openDocument gets stage 0.
        const bool opened = fromLink.empty() ? openDocument(editFile, fromStage, document, error)
                                             : documentOfLink(editFile, fromLink, document, error);
        if (!opened) return cli::refuse(app, error);
        return runEditor(std::move(document), std::move(shareAddress));
    }
    std::string error;
    std::vector<ChosenStage> chosenStages;
    if (!useStages(stageFiles, stageLinks, error, &chosenStages)) return cli::refuse(app, error);
    // Filled before beginSession, which compares these entries with those a script names and
    // writes them into a recording's header.
    sessionOptions.stageFiles.reserve(chosenStages.size());
    for (const ChosenStage& stage : chosenStages) {
        sessionOptions.stageFiles.push_back(
            script::recordedStageFile(stage.stage, stage.link, stage.name, stage.contents));
    }
    Session session;
    // No message here: beginSession has already printed its line.
    if (!beginSession(sessionOptions, session)) return cli::kUsageError;

    Game game{};
    // beginSession may have opened a recording by now, so a failed start has to drop it before
    // returning.
    if (startGame(game) != 0) {
        abandonSession(session);
        return -1;
    }
    // Done after startGame and before the first pass, as prepareGhost takes the started game. A
    // script without a run is only reported, and the game goes on without a ghost.
    if (!sessionOptions.ghostScript.empty() &&
        !prepareGhost(session.ghost, sessionOptions.clockStart, game)) {
        std::fprintf(stderr, "pyoko: ghost script '%s' starts no run of a stage; no ghost\n",
                     text::shownName(sessionOptions.ghostScript).c_str());
    }
    bool running = true;
    while (running) {
        running = runLoopPass(game);
        afterLoopPass(session);
    }
    endGame();
    return endSession(session, game.best);
}
