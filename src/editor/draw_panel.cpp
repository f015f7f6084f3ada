// The panel right of the stage: the palette and the tools, the tile and the
// cell under the pointer, the file and the keys.
#include <string>

#include "editor/draw.h"
#include "editor/layout.h"
#include "editor/palette.h"
#include "editor/share.h"
#include "editor/ui.h"
#include "editor/view.h"
#include "platform/text_line.h"
#include "text/shown_name.h"

namespace {

using namespace editor_layout;

constexpr int kTextX = kPanelX + 4;
// The 8 is a margin of 4 pixels on each side of the panel.
constexpr int kTextWidth = kPanelWidth - 8;

// Every key and mouse action, small enough that all of them fit under the
// file's lines.
constexpr int kKeysFontSize = 12;
// The 16 lines of kKeys take 192 pixels from kKeysY down.
constexpr int kKeysLineHeight = 12;
constexpr const char* kKeys[] = {
    "Enter 試遊",           "P 列から練習",      "C クリア確認",       "D クリアを見る",
    "L 共有(リンク)",       "Ctrl+S 保存",       "Ctrl+Z/Y 戻す/進む", "右ドラッグ 消す",
    "Shift+ドラッグ 四角",  "F ペン/四角",       "1-9 [ ] タイル選択", "ホイール ←→ 移動",
    "Space/中ドラッグ移動", "Ctrl+Shift+S 別名", "Home End 端へ",      "T 名前 Esc 閉じる",
};

// Slots run left to right and then down, so slot kPaletteColumns is the first of the second row.
// The two tools have slots in the same grid as the tiles.
ui::Box slotBox(int slot) {
    return {kPanelX + slot % kPaletteColumns * kTileSize, slot / kPaletteColumns * kTileSize,
            kTileSize, kTileSize};
}

void drawPalette(const Editor& editor) {
    for (int slot = 0; slot < kPaletteSize; ++slot) {
        const ui::Box box = slotBox(slot);
        drawEditorTile(kPalette[slot].code, box.x, box.y);
        if (kPalette[slot].code == Empty) platform::drawText(box.x + 8, box.y + 8, "空", ui::kGrey);
    }
    const bool pen = editor.tool == Tool::Pen;
    const ui::Box penBox = slotBox(kPenSlot);
    const ui::Box rectangleBox = slotBox(kRectangleSlot);
    platform::drawText(penBox.x, penBox.y + 8, "ペン", pen ? ui::kYellow : ui::kGrey);
    platform::drawText(rectangleBox.x, rectangleBox.y + 8, "四角", pen ? ui::kGrey : ui::kYellow);
    // The tile and the tool are chosen independently, so each has an outline of its own.
    ui::outline(slotBox(editor.chosen), ui::kYellow, 2);
    ui::outline(pen ? penBox : rectangleBox, ui::kYellow, 1);
}

void drawPointed(const Editor& editor, const platform::Mouse& mouse) {
    // Leaving here keeps a pointer outside the view from being turned into a cell, which would
    // index the map below.
    if (!isOverView(mouse)) {
        platform::drawText(kTextX, kHoverY, "―", ui::kGrey);
        return;
    }
    const int column = columnAt(editor.scroll, mouse.x);
    const int row = rowAt(mouse.y);
    const int entry = paletteIndexOf(editor.document.map[stageCell(column, row)]);
    // A code that the palette does not hold gives a negative index and is shown as "?".
    platform::drawText(kTextX, kHoverY, entry >= 0 ? kPalette[entry].name : "?", ui::kWhite);
    // Both numbers count from 0, as in the code: the top left cell of the stage is column 0, row
    // 0.
    platform::TextLine place;
    place << "列" << column << " 行" << row;
    platform::drawText(kTextX, kPlaceY, place.c_str(), ui::kWhite);
}

void drawFile(const Editor& editor) {
    // Unsaved changes are tested first, so a new file shows as new only until its first edit, and
    // from then on as unsaved.
    const bool unsaved = hasUnsavedChanges(editor.history);
    const char* state = unsaved                   ? "未保存"
                        : editor.document.written ? "保存済み"
                                                  : "新しいファイル";
    platform::drawText(kTextX, kSavedY, state, unsaved ? ui::kRed : ui::kGreen);
    const std::string& path = editor.document.path;
    // Without a '/' rfind gives npos, and npos + 1 wraps round to 0, so the whole path is the
    // name. "stages/a.txt" gives "a.txt".
    const std::string name = text::shownName(path.substr(path.rfind('/') + 1));
    ui::drawFitted(kTextX, kFileY, name, kTextWidth, ui::kWhite);
    const std::string& title = editor.document.title;
    ui::drawFitted(kTextX, kTitleY, title.empty() ? "(名前なし)" : title, kTextWidth, ui::kGrey);
}

}  // namespace

void drawPanel(const Editor& editor, const platform::Mouse& mouse) {
    // The panel is drawn after the stage view, so this also covers the part of the last visible
    // column that reaches into it.
    platform::fillRectangle(kPanelX, 0, kPanelWidth, platform::kScreenHeight, ui::kPanel, 255);
    drawPalette(editor);
    platform::drawText(kTextX, kChosenY, kPalette[editor.chosen].name, ui::kYellow);
    platform::drawText(kTextX, kToolY, editor.tool == Tool::Pen ? "ペンで描く" : "四角で塗る",
                       ui::kWhite);
    drawPointed(editor, mouse);
    drawFile(editor);
    platform::setFontSize(kKeysFontSize);
    for (int line = 0; line < static_cast<int>(std::size(kKeys)); ++line) {
        platform::drawText(kTextX, kKeysY + line * kKeysLineHeight, kKeys[line], ui::kGrey);
    }
    // Put back because the share button and what drawEditor draws after the panel use the font as
    // it is set here.
    platform::setFontSize(16);
    drawShareButton();
}
