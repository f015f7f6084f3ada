// The frame loop, split into start-up, one pass and the end so that the real
// game, the headless tools and the tests all drive the very same code.
#pragma once

#include "player/contact.h"
#include "player/frame_command.h"
#include "player/player.h"
#include "title/title_frame.h"

enum GameState : int { Title = 0, Play = 1 };

// What a frame leaves for the loop to hold the picture still for, once the
// pass has drawn it: no frame waits itself.
struct Pause {
    int deathsMs = 0;    // the pauses of the frame's deaths
    bool clear = false;  // the clear message is up: kClearPauseMs, then the title page
};

// What the loop owns for the whole run.
struct Game {
    GameState state;  // the frame the next pass runs
    Player player;
    int stageCursor;
    int playFrames;        // play frames since the stage started; 0 on title frames
    float elapsedSeconds;  // the stage clock
    int lastTick;          // clock reading at the end of the previous play frame
    Pause pause;           // owed by the latest play frame
    StruckCells struck;    // struck by the latest play frame: drawn as nothing in it
    TitleScreen title;
    BestTimes best;  // for as long as the game runs
};

// Where the chick stands as a stage starts.
inline constexpr float kStageStartY = 100.0f;

// The game as a fresh program starts it: the title page, stage 1 chosen,
// an empty best-times table. Only once the platform is up: the player's
// picture comes through it.
Game freshGame();

// Initialises the platform, then the game as freshGame() makes it. Returns
// 0, or -1 when the platform cannot start (the game must then end at once).
int startGame(Game& game);

// The pass's command, read from the platform once, after processMessages().
FrameCommand readFrameCommand();

// One pass of the loop: present, messages, clear, the command, Escape, the
// frame of the current state, the pauses it left, then the state keys.
// False when the loop is left.
bool runLoopPass(Game& game);

// How long the clear message stays up before the title page returns.
inline constexpr int kClearPauseMs = 5000;

// The rules of one play frame: stage start on the first, the rules' step
// (playStep) and the stage clock. Its pauses are left in game.pause for
// holdPauses(). Draws nothing.
void tickPlay(Game& game, const FrameCommand& command);

// The picture of the play frame just ticked: the stage, the ghost, the
// player, the heads-up text and, after the goal, the clear message. Changes
// nothing of the game.
void drawPlay(const Game& game);

// tickPlay(), then drawPlay().
void playFrame(Game& game, const FrameCommand& command);

// Takes the pauses the last play frame left, after it has been drawn: the
// deaths' pauses, then the clear message shown for kClearPauseMs with its
// jingle and the way back to the title page.
void holdPauses(Game& game);

void endGame();

// What of the game still lives outside a Game (the live map; the stages
// chosen for play and the ghost are chosen apart) back as it is when the
// program starts, so that tools and tests can run many games in one
// process, each as if it were the first. A Game is made fresh by
// startGame(); the platform's own state is the backend's.
void resetGameToProgramStart();
