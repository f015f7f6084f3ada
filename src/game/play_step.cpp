/*
 * Moves first, so the cells sampled and the contact judged from them belong to the player's new
 * position.
 */
#include "game/play_step.h"

StepOutcome playStep(Player& player, const FrameCommand& command) {
    updatePlayerMotion(player, command);
    sampleCells(player);
    StepOutcome outcome;
    outcome.pauseMs = applyContactRules(player) * kDeathPauseMs;
    outcome.struck = writeBackStruckCells(player);
    settleStruckCells(outcome.struck);
    return outcome;
}
