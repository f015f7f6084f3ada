/*
 * Turns mouse state into painting, panning, palette choices and scrolling. A button going down
 * starts a drag, whose kind and button are kept in editor.stroke; later passes follow that drag
 * until the same button is let go, and then finishStroke ends it. Paint drags change cells as they
 * go, while rectangle drags only record their two corners here. The wheel is handled first, with
 * or without a drag.
 */
#include "editor/pointer.h"

#include <cstdlib>

#include "editor/actions.h"
#include "editor/layout.h"
#include "editor/palette.h"
#include "editor/view.h"

namespace {

using namespace editor_layout;

constexpr int kWheelStep = 3 * kTileSize;
// How fast a stroke or a rectangle dragged past the view's edge scrolls.
constexpr int kEdgeScrollStep = 8;

// Every cell on the line from the last cell painted to this one, so that a
// quick stroke leaves no gaps.
void paintTo(Editor& editor, int column, int row) {
    Stroke& stroke = editor.stroke;
    const int code = paintCode(editor, stroke.button);
    int x = stroke.lastColumn;
    int y = stroke.lastRow;
    const int dx = std::abs(column - x);
    const int dy = -std::abs(row - y);
    const int stepX = x < column ? 1 : -1;
    const int stepY = y < row ? 1 : -1;
    // Bresenham's line: `error` weighs the steps still owed in x against those in y, and one pass
    // may step in both. From (0,0) to (3,1) dx is 3, dy is -1 and error starts at 2, which paints
    // (0,0), (1,0), (2,1) and (3,1). When start and end are the same cell, that cell is painted
    // once.
    int error = dx + dy;
    for (;;) {
        changeCell(editor.document, editor.history, stageCell(x, y), code);
        if (x == column && y == row) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
    stroke.lastColumn = column;
    stroke.lastRow = row;
}

void choosePaletteSlot(Editor& editor, int x, int y) {
    // Slots are numbered row by row: with 4 columns, the third tile of the second row is 1 * 4 + 2
    // = 6. A slot that is neither a tile nor a tool changes nothing.
    const int slot = y / kTileSize * kPaletteColumns + (x - kPanelX) / kTileSize;
    if (slot < kPaletteSize) {
        editor.chosen = slot;
    } else if (slot == kPenSlot) {
        editor.tool = Tool::Pen;
    } else if (slot == kRectangleSlot) {
        editor.tool = Tool::Rectangle;
    }
}

void startDrag(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
               int pressed) {
    Stroke& stroke = editor.stroke;
    const bool panning = (pressed & platform::MouseMiddle) ||
                         ((pressed & platform::MouseLeft) && (input.held & platform::EditPan));
    // Tested before the picture's bounds and the panel, so a pan can start anywhere, also over the
    // palette.
    if (panning) {
        stroke.drag = Drag::Pan;
        stroke.button =
            pressed & platform::MouseMiddle ? platform::MouseMiddle : platform::MouseLeft;
        stroke.panFromX = mouse.x;
        stroke.panFromScroll = editor.scroll;
        return;
    }
    if (!mouse.overPicture) return;
    if (mouse.x >= kPanelX) {
        if ((pressed & platform::MouseLeft) && mouse.y < kPaletteBottom) {
            choosePaletteSlot(editor, mouse.x, mouse.y);
            // followDrag does nothing for this kind of drag, so moving into the stage with the
            // button still held paints nothing.
            stroke.drag = Drag::Palette;
            stroke.button = platform::MouseLeft;
        }
        return;
    }
    // When both buttons went down in the same pass, the left one wins.
    stroke.button = pressed & platform::MouseLeft ? platform::MouseLeft : platform::MouseRight;
    stroke.fromColumn = stroke.lastColumn = columnAt(editor.scroll, mouse.x);
    stroke.fromRow = stroke.lastRow = rowAt(mouse.y);
    const bool rectangle =
        editor.tool == Tool::Rectangle || (input.held & platform::EditRectangle) != 0;
    stroke.drag = rectangle ? Drag::Rectangle : Drag::Paint;
    if (!rectangle) paintTo(editor, stroke.lastColumn, stroke.lastRow);
}

void followDrag(Editor& editor, const platform::Mouse& mouse) {
    Stroke& stroke = editor.stroke;
    if (stroke.drag == Drag::Pan) {
        // Measured from where the pan began, not from the previous pass, so clamping at an end
        // adds up no drift. The stage follows the pointer: 10 pixels to the right from scroll 100
        // gives 90.
        editor.scroll = clampScroll(stroke.panFromScroll - (mouse.x - stroke.panFromX));
        return;
    }
    if (stroke.drag != Drag::Paint && stroke.drag != Drag::Rectangle) return;
    // Scroll before working out the column, so that the cell is the one now under the pointer.
    // This repeats each pass, so a pointer resting past the edge keeps scrolling.
    if (mouse.x >= kViewWidth) editor.scroll = clampScroll(editor.scroll + kEdgeScrollStep);
    if (mouse.x < 0) editor.scroll = clampScroll(editor.scroll - kEdgeScrollStep);
    const int column = columnAt(editor.scroll, mouse.x);
    const int row = rowAt(mouse.y);
    if (stroke.drag == Drag::Paint) {
        paintTo(editor, column, row);
    } else {
        stroke.lastColumn = column;
        stroke.lastRow = row;
    }
}

void turnWheel(Editor& editor, const platform::Mouse& mouse) {
    if (mouse.wheelUp == 0 && mouse.wheelRight == 0) return;
    if (mouse.overPicture && mouse.x >= kPanelX && mouse.y < kPaletteBottom) {
        // Wheel up moves towards the first tile. The remainder can be negative in C++, hence the
        // added size: one notch up from 0 gives -1, which becomes kPaletteSize - 1.
        editor.chosen =
            ((editor.chosen - mouse.wheelUp) % kPaletteSize + kPaletteSize) % kPaletteSize;
        return;
    }
    editor.scroll = clampScroll(editor.scroll + (mouse.wheelRight - mouse.wheelUp) * kWheelStep);
}

}  // namespace

void handlePointer(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked) {
    turnWheel(editor, mouse);
    if (editor.stroke.drag != Drag::None) {
        // Only the button that began the drag keeps it alive; another one pressed meanwhile starts
        // nothing.
        if (mouse.buttons & editor.stroke.button) {
            followDrag(editor, mouse);
        } else {
            finishStroke(editor);
        }
        return;
    }
    if (clicked != 0) startDrag(editor, mouse, input, clicked);
}
