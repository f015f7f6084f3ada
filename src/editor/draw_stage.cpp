// The stage at play scale, with what a designer needs to see and the game
// does not show: where the heads-up text lies over it, where the chick
// starts, the goal line, the cell under the pointer and the rectangle being
// drawn.
#include <algorithm>

#include "editor/draw.h"
#include "editor/layout.h"
#include "editor/palette.h"
#include "editor/ui.h"
#include "editor/view.h"
#include "game/game.h"
#include "stage/render.h"

namespace {

using namespace editor_layout;

void drawGrid(int scroll) {
    // Starts with the column that the left edge cuts. Scrolled by two and a half tiles, that is
    // column 2, drawn half a tile to the left of the view.
    for (int column = scroll / kTileSize; column * kTileSize - scroll < kViewWidth; ++column) {
        // Every 20 columns a screen of the play picture ends.
        const bool screenEdge = column % kScreenColumns == 0;
        platform::fillRectangle(column * kTileSize - scroll, 0, 1, kViewHeight, ui::kWhite,
                                screenEdge ? 90 : 24);
    }
    for (int row = 1; row < kStageRows; ++row) {
        platform::fillRectangle(0, row * kTileSize, kViewWidth, 1, ui::kWhite, 24);
    }
}

void drawTiles(const Editor& editor) {
    const int first = editor.scroll / kTileSize;
    // The first bound keeps stageCell inside the map when the view reaches past the end of the
    // stage.
    for (int column = first;
         column < kStageColumns && column * kTileSize - editor.scroll < kViewWidth; ++column) {
        for (int row = 0; row < kStageRows; ++row) {
            drawEditorTile(editor.document.map[stageCell(column, row)],
                           column * kTileSize - editor.scroll, row * kTileSize);
        }
    }
}

void drawMarks(int scroll, int playerGraphic) {
    platform::fillRectangle(0, kHeadsUpTop, kViewWidth, kHeadsUpBottom - kHeadsUpTop, ui::kBlue,
                            40);
    // The start is at stage x 0, so the chick moves out to the left as the view scrolls.
    platform::drawImage(-scroll, static_cast<int>(kStageStartY), playerGraphic);
    const int goal = kGoalLine - scroll;
    platform::fillRectangle(goal, 0, 2, kViewHeight, ui::kYellow, 220);
    // Three characters at size 16 take about 48 pixels, so the label ends just left of the line.
    platform::drawText(goal - 52, 4, "ゴール", ui::kYellow);
}

void drawPointer(const Editor& editor, const platform::Mouse& mouse) {
    const Stroke& stroke = editor.stroke;
    if (stroke.drag == Drag::Rectangle) {
        // A drag may go up or to the left. One from column 7 to column 4 gives left 4 and right 7,
        // and the + 1 below makes it 4 tiles wide, both end columns included.
        const auto [left, right] = std::minmax(stroke.fromColumn, stroke.lastColumn);
        const auto [top, bottom] = std::minmax(stroke.fromRow, stroke.lastRow);
        const ui::Box box{left * kTileSize - editor.scroll, top * kTileSize,
                          (right - left + 1) * kTileSize, (bottom - top + 1) * kTileSize};
        // Red marks a drag with the right button, which erases.
        const platform::Colour colour =
            stroke.button == platform::MouseLeft ? ui::kYellow : ui::kRed;
        platform::fillRectangle(box.x, box.y, box.width, box.height, colour, 60);
        ui::outline(box, colour, 2);
        // The rectangle takes the place of the cell outline, and is drawn even while the pointer
        // is outside the view.
        return;
    }
    if (!isOverView(mouse)) return;
    // Going through the column number snaps the outline to the tile grid, whatever the scroll.
    const ui::Box cell{columnAt(editor.scroll, mouse.x) * kTileSize - editor.scroll,
                       rowAt(mouse.y) * kTileSize, kTileSize, kTileSize};
    ui::outline(cell, ui::kWhite, 2);
}

}  // namespace

void drawEditorTile(int code, int x, int y) {
    drawTilePicture(code, x, y);
    if (code == HiddenBlock)
        ui::outline({x + 2, y + 2, kTileSize - 4, kTileSize - 4}, ui::kBlue, 1, 200);
    const int entry = paletteIndexOf(code);
    // The index is tested first, as a code outside the palette has no entry to read. A null mark
    // means that the tile's picture is enough.
    if (entry >= 0 && kPalette[entry].mark != nullptr) {
        const platform::Colour colour = code == FakeBlock     ? ui::kRed
                                        : code == HiddenBlock ? ui::kBlue
                                                              : ui::kGreen;
        platform::fillRectangle(x + 7, y + 7, 18, 18, ui::kBlack, 150);
        platform::drawText(x + 8, y + 8, kPalette[entry].mark, colour);
    }
}

void drawStageView(const Editor& editor, int playerGraphic, const platform::Mouse& mouse) {
    // The grid comes first, so the tiles are painted over its lines; the marks and the pointer go
    // on top of both.
    drawGrid(editor.scroll);
    drawTiles(editor);
    drawMarks(editor.scroll, playerGraphic);
    drawPointer(editor, mouse);
}
