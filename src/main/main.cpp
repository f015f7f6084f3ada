/*
 * Settles options and session before the platform starts, then repeats loop passes until one
 * returns false.
 */
#include <CLI/CLI.hpp>

#include "main/game.h"
#include "main/session.h"

int main(int argc, char** argv) {
    CLI::App app{"Pyoko, a small trap platformer"};
    SessionOptions sessionOptions;
    addSessionOptions(app, sessionOptions);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A help request also arrives here as a ParseError, with exit code 0.
        return app.exit(error) == 0 ? 0 : kUsageError;
    }
    Session session;
    if (!beginSession(sessionOptions, session)) return kUsageError;

    Game game{};
    if (startGame(game) != 0) return -1;
    bool running = true;
    while (running) {
        running = runLoopPass(game);
        // Runs after the last pass too.
        afterLoopPass(session);
    }
    endGame();
    return endSession(session);
}
