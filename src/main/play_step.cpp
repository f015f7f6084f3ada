#include "main/play_step.h"

#include "stage/render.h"

StepOutcome playStep(Player& player, const FrameCommand& command, StageDrawing drawing) {
    updatePlayerMotion(player, command);
    sampleCells(player);
    StepOutcome outcome;
    outcome.pauseMs = applyContactRules(player) * kDeathPauseMs;
    outcome.struck = writeBackStruckCells(player);
    // The readout shows the cell the rules sampled. The stage is drawn
    // before the struck cells settle: a block revealed this frame shows from
    // the next.
    if (drawing == StageDrawing::Draw) {
        drawPositionReadout(player);
        renderStage(player.worldX);
    }
    settleStruckCells(outcome.struck);
    return outcome;
}
