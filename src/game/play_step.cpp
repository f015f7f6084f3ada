#include "game/play_step.h"

#include "stage/render.h"

StruckCells playStep(Player& player, StageDrawing drawing) {
    updatePlayerMotion(player);
    sampleCells(player);
    applyContactRules(player);
    const StruckCells struck = writeBackStruckCells(player);
    // The readout shows the cell the rules sampled. The stage is drawn
    // before the struck cells settle: a block revealed this frame shows from
    // the next.
    if (drawing == StageDrawing::Draw) {
        drawPositionReadout(player);
        renderStage(player.worldX);
    }
    settleStruckCells(struck);
    return struck;
}
