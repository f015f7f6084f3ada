// `pyoko --exchange URL`: a stage exchange's stages listed in the game's own
// window, one chosen and played as stage 1 from the title page, its keys
// recorded as --record records them, and the run sent to the exchange once
// the game is back on the title page, for the exchange to replay and board.
// Every request goes through platform/http.h and is only looked at once a
// pass, so no frame waits on the network.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/exchange_answers.h"
#include "game/game.h"
#include "script/key_runs.h"

enum class ClientStep {
    Listing,     // the list is on its way
    Choosing,    // the list is shown
    Fetching,    // the chosen stage is on its way
    Playing,     // the game's own loop, recorded
    Submitting,  // the run is on its way to be replayed
};

struct ExchangeClient {
    std::string address;  // the exchange, as given
    std::string key;      // the Bearer key of writes
    std::int64_t clockStart = 10000000;
    ClientStep step = ClientStep::Listing;
    int request = 0;  // the request under way, 0 when none
    std::vector<ListedStage> stages;
    int chosen = 0;
    std::string message;  // how the last step went, in words
    // The run being played: its stage, its recording's header and its keys.
    std::string stageId;
    std::string header;
    script::KeyRuns runs;
    std::string lines;
    long passesDone = 0;
    bool leftTitle = false;    // the run has been in play since it started
    bool backOnTitle = false;  // and has come back to the title page
};

// The client with its first request, the list, under way.
ExchangeClient startExchangeClient(std::string address, std::string key, std::int64_t clockStart);

// One pass: the list's picture and keys, or a pass of the game's loop while
// a stage is played. False when the player has left (Escape on the list) or
// the window is gone.
bool runExchangePass(ExchangeClient& client, Game& game);

// Starts the platform, runs the client until it ends and shuts the platform
// down. -1 when the platform cannot start, else 0.
int runExchange(std::string address, std::string key, std::int64_t clockStart);
