/*
 * Puts the editor's questions and messages on screen as a box over everything else and turns the
 * answers into calls on the editor's actions. Each dialog has a handler and a branch in
 * drawDialog, both working from the same button and field tables, so a click lands where the
 * button was drawn. A handler folds keys and clicks into one set of action bits, tests them in
 * order of precedence, and leaves the dialog by changing `editor.mode`. Saving can itself open
 * another dialog, so the mode is set back to editing before a save starts, not after it.
 */
#include "editor/dialogs.h"

#include <array>
#include <string>
#include <string_view>

#include "editor/actions.h"
#include "editor/recovery.h"
#include "editor/ui.h"
#include "platform/platform.h"
#include "text/shown_name.h"
#include "text/utf8.h"

namespace {

// Both limits count UTF-8 characters, not bytes, and typeInto applies them to what is added. A
// path already longer than its limit is kept whole but cannot grow.
constexpr int kMaxNameCharacters = 40;
constexpr int kMaxPathCharacters = 1000;
constexpr ui::Box kBox{60, 130, 520, 220};
// The button row hangs from the box's lower edge: 130 + 220 - 44 = 306, so buttons 30 high end at
// 336, 14 above the edge at 350.
constexpr int kButtonY = kBox.y + kBox.height - 44;
constexpr int kButtonHeight = 30;
constexpr int kTextX = kBox.x + 20;
constexpr int kTextWidth = kBox.width - 40;

struct Button {
    ui::Box box;
    const char* label;
    int action;  // the EditorAction the button stands for
};

// Offsets are from the box's left edge at 60: the three buttons span 100 to 250, 266 to 416 and
// 432 to 540, inside the right edge at 580. A longer label needs its width and the later offsets
// changed together.
constexpr std::array<Button, 3> kAskingButtons = {{
    {{kBox.x + 40, kButtonY, 150, kButtonHeight}, "保存して閉じる Y", platform::EditYes},
    {{kBox.x + 206, kButtonY, 150, kButtonHeight}, "保存せず閉じる N", platform::EditNo},
    {{kBox.x + 372, kButtonY, 108, kButtonHeight}, "戻る Esc", platform::EditCancel},
}};
constexpr std::array<Button, 2> kNamingButtons = {{
    {{kBox.x + 120, kButtonY, 130, kButtonHeight}, "決定 Enter", platform::EditConfirm},
    {{kBox.x + 270, kButtonY, 130, kButtonHeight}, "やめる Esc", platform::EditCancel},
}};
constexpr std::array<Button, 1> kTellingButtons = {{
    {{kBox.x + 200, kButtonY, 120, kButtonHeight}, "OK Enter", platform::EditConfirm},
}};
constexpr std::array<Button, 2> kFailedSaveButtons = {{
    {{kBox.x + 60, kButtonY, 120, kButtonHeight}, "OK Enter", platform::EditConfirm},
    {{kBox.x + 200, kButtonY, 260, kButtonHeight}, "別名で保存 Ctrl+Shift+S", platform::EditSaveAs},
}};
constexpr std::array<Button, 3> kOverwritingButtons = {{
    {{kBox.x + 20, kButtonY, 130, kButtonHeight}, "上書きする Y", platform::EditYes},
    {{kBox.x + 160, kButtonY, 230, kButtonHeight}, "別名で保存 Ctrl+Shift+S", platform::EditSaveAs},
    {{kBox.x + 400, kButtonY, 100, kButtonHeight}, "戻る Esc", platform::EditCancel},
}};
constexpr std::array<Button, 2> kSavingAsButtons = kNamingButtons;
constexpr std::array<Button, 2> kRestoringButtons = {{
    {{kBox.x + 80, kButtonY, 160, kButtonHeight}, "復元する Y", platform::EditYes},
    {{kBox.x + 280, kButtonY, 160, kButtonHeight}, "捨てる N", platform::EditNo},
}};
constexpr ui::Box kPathField{kBox.x + 20, kBox.y + 70, kBox.width - 40, 26};
// The index is the value of `naming.field`: 0 for the title, 1 for the author. Clicking and
// drawing both rely on that order.
constexpr std::array<ui::Box, 2> kNameFields = {{
    {kBox.x + 90, kBox.y + 50, 400, 26},
    {kBox.x + 90, kBox.y + 96, 400, 26},
}};

// The keys pressed, and the buttons clicked as the keys they stand for.
template <std::size_t N>
int answers(const std::array<Button, N>& buttons, const platform::Mouse& mouse,
            const platform::EditorInput& input, int clicked) {
    // The result can hold several bits at once, for instance a key and a click in the same pass.
    // Whichever bit the caller tests first therefore wins.
    int pressed = input.pressed;
    if (clicked & platform::MouseLeft) {
        for (const Button& button : buttons) {
            if (ui::contains(button.box, mouse.x, mouse.y)) pressed |= button.action;
        }
    }
    return pressed;
}

template <std::size_t N>
void drawButtons(const std::array<Button, N>& buttons) {
    for (const Button& button : buttons) ui::drawButton(button.box, button.label);
}

// Counts whole characters, so three kana of three bytes each count as 3, not 9. The loop ends only
// if firstCharacter gives a length of at least 1 for text that is not empty, malformed bytes
// included.
int characterCount(std::string_view text) {
    int count = 0;
    for (std::size_t at = 0; at < text.size(); at += text::firstCharacter(text.substr(at)).length) {
        ++count;
    }
    return count;
}

// Typed text as a name takes it: no control characters, nothing that is
// not UTF-8, and no more than fits.
void typeInto(std::string& name, std::string_view typed, int maxCharacters = kMaxNameCharacters) {
    for (std::size_t at = 0; at < typed.size();) {
        const text::Utf8Character character = text::firstCharacter(typed.substr(at));
        // Counted again for every character, because the name may have grown since the last one.
        // Past the limit the rest of the typed text is dropped, while what was already taken in
        // stays.
        const bool fits = characterCount(name) < maxCharacters;
        if (character.wellFormed && !text::isControlCharacter(character.codePoint) && fits) {
            name += typed.substr(at, character.length);
        }
        at += character.length;
    }
}

// Removes one whole character, not one byte. UTF-8 continuation bytes have the form 10xxxxxx, so
// they are popped first and then the byte that leads them: for E3 81 82 that is 82, 81, then E3.
// An empty name is left alone.
void eraseLast(std::string& name) {
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
        name.pop_back();
    }
    if (!name.empty()) name.pop_back();
}

// The file's own name, which fits where its whole path may not.
std::string shownFileName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    return text::shownName(path.substr(path.rfind('/') + 1));
}

void drawBox() {
    // The fill over the whole screen has to come first, or it would cover the box as well.
    platform::fillRectangle(0, 0, platform::kScreenWidth, platform::kScreenHeight, ui::kBlack, 140);
    platform::fillRectangle(kBox.x, kBox.y, kBox.width, kBox.height, ui::kPanel, 255);
    ui::outline(kBox, ui::kWhite, 2);
}

// The end of a long text, where the typing happens, with the cursor.
void drawField(const ui::Box& box, const std::string& value, bool active) {
    platform::fillRectangle(box.x, box.y, box.width, box.height, ui::kBlack, 255);
    ui::outline(box, active ? ui::kYellow : ui::kGrey);
    std::string shown = value;
    // Drops whole characters from the front until the text fits, so no character is cut in half.
    // The 24 pixels held back cover the inset of 6 on the left and leave 18 for the cursor and the
    // right margin.
    while (ui::textWidth(shown) > box.width - 24)
        shown.erase(0, text::firstCharacter(shown).length);
    if (active) shown += "_";
    platform::drawText(box.x + 6, box.y + 5, shown.c_str(), ui::kWhite);
}

void drawNaming(const NameEntry& naming) {
    platform::drawText(kTextX, kBox.y + 16, "ステージの名前と作者", ui::kWhite);
    const char* labels[] = {"名前", "作者"};
    const std::string* values[] = {&naming.title, &naming.author};
    for (int field = 0; field < 2; ++field) {
        const ui::Box& box = kNameFields[field];
        const bool active = naming.field == field;
        platform::drawText(kTextX, box.y + 5, labels[field], ui::kWhite);
        drawField(box, *values[field], active);
    }
    platform::drawText(kTextX, kBox.y + 136, "Enter: 次へ・決定　Esc: やめる", ui::kGrey);
    drawButtons(kNamingButtons);
}

}  // namespace

void handleNaming(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                  int clicked) {
    NameEntry& naming = editor.naming;
    // The click is taken before the typing, so text arriving in the same pass goes into the field
    // just clicked.
    if (clicked & platform::MouseLeft) {
        for (int field = 0; field < 2; ++field) {
            if (ui::contains(kNameFields[field], mouse.x, mouse.y)) naming.field = field;
        }
    }
    std::string& name = naming.field == 0 ? naming.title : naming.author;
    typeInto(name, input.typed);
    if (input.pressed & platform::EditErase) eraseLast(name);
    // A button answers for both names at once; Enter goes on to the author first.
    const int buttons = answers(kNamingButtons, mouse, platform::EditorInput{}, clicked);
    // Cancelling is tested first and wins over a confirmation in the same pass. finishNaming then
    // decides whether a save that was waiting for the names still happens.
    if ((input.pressed | buttons) & platform::EditCancel) {
        finishNaming(editor, false);
    } else if (buttons & platform::EditConfirm) {
        finishNaming(editor, true);
    } else if (input.pressed & platform::EditConfirm) {
        if (naming.field == 0) {
            naming.field = 1;
        } else {
            finishNaming(editor, true);
        }
    }
}

void handleAsking(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                  int clicked) {
    const int pressed = answers(kAskingButtons, mouse, input, clicked);
    if (pressed & platform::EditCancel) {
        editor.mode = EditorMode::Editing;
    } else if (pressed & platform::EditYes) {
        // Set before saveNow, which may switch to the overwrite question or the failure message.
        // Setting it afterwards would close that dialog unseen.
        editor.mode = EditorMode::Editing;
        // Closes once saved, also after a question about the file on disk.
        editor.closeAfterSave = true;
        saveNow(editor);
    } else if (pressed & platform::EditNo) {
        editor.finished = true;
    }
}

void handleTelling(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked) {
    // The buttons that can be hit must be the ones drawDialog shows, so both choose by
    // `offerSaveAs`.
    const int pressed = editor.offerSaveAs ? answers(kFailedSaveButtons, mouse, input, clicked)
                                           : answers(kTellingButtons, mouse, input, clicked);
    if (editor.offerSaveAs && (pressed & platform::EditSaveAs)) {
        editor.offerSaveAs = false;
        openSaveAs(editor);
    } else if (pressed & (platform::EditConfirm | platform::EditCancel)) {
        // Enter and Esc both dismiss the message. The offer is withdrawn with it, so that a later
        // message does not show the save-as button by mistake.
        editor.offerSaveAs = false;
        editor.mode = EditorMode::Editing;
    }
}

void handleOverwriting(Editor& editor, const platform::Mouse& mouse,
                       const platform::EditorInput& input, int clicked) {
    const int pressed = answers(kOverwritingButtons, mouse, input, clicked);
    if (pressed & platform::EditCancel) {
        editor.mode = EditorMode::Editing;
        // Going back also calls off the closing that may have led here; otherwise the next
        // successful save would end the editor. endSaveAs then puts back the document as it was
        // before a save under another name, and does nothing when none was under way.
        editor.closeAfterSave = false;
        endSaveAs(editor, false);
    } else if (pressed & platform::EditSaveAs) {
        // openSaveAs undoes a pending save-as itself, so the path offered is the file the editor
        // had before. `closeAfterSave` stays set, so a save under the new path still closes the
        // editor if that was asked.
        openSaveAs(editor);
    } else if (pressed & platform::EditYes) {
        editor.mode = EditorMode::Editing;
        saveNow(editor, true);
    }
}

void handleRestoring(Editor& editor, const platform::Mouse& mouse,
                     const platform::EditorInput& input, int clicked) {
    const int pressed = answers(kRestoringButtons, mouse, input, clicked);
    // This question has no way round it: Esc and other keys leave it open until Y or N is given.
    // If both arrive together Y wins, and the kept work is not thrown away.
    if ((pressed & (platform::EditYes | platform::EditNo)) == 0) return;
    // Kept until the restored work is saved; thrown away at once.
    if ((pressed & platform::EditYes) && !restoreRecovery(editor, editor.recovered)) {
        showNote(editor, "復元できませんでした");
    }
    if ((pressed & platform::EditYes) == 0) forgetRecovery(editor.document.path);
    // Cleared only here, after restoreRecovery has been given it.
    editor.recovered.clear();
    // A file that cannot be saved, said on opening, is said next.
    editor.mode = editor.message[0].empty() ? EditorMode::Editing : EditorMode::Telling;
}

void handleSavingAs(Editor& editor, const platform::Mouse& mouse,
                    const platform::EditorInput& input, int clicked) {
    typeInto(editor.typedPath, input.typed, kMaxPathCharacters);
    if (input.pressed & platform::EditErase) eraseLast(editor.typedPath);
    const int pressed = answers(kSavingAsButtons, mouse, input, clicked);
    if (pressed & platform::EditCancel) {
        // No document has to be put back, because the path is still just typed text: the document
        // takes it on in saveAs.
        editor.mode = EditorMode::Editing;
        editor.closeAfterSave = false;
    } else if (pressed & platform::EditConfirm) {
        // saveAs sets the mode itself: an empty path simply returns to editing, the file's own
        // path is an ordinary save, and a new path may lead on to the overwrite question.
        saveAs(editor, editor.typedPath);
    }
}

// Changes nothing in the editor, and draws nothing in a mode that has no dialog here.
void drawDialog(const Editor& editor) {
    switch (editor.mode) {
        case EditorMode::Naming:
            drawBox();
            drawNaming(editor.naming);
            break;
        case EditorMode::Asking:
            drawBox();
            platform::drawText(kTextX, kBox.y + 30, "変更が保存されていません。", ui::kWhite);
            platform::drawText(kTextX, kBox.y + 60, "閉じる前に保存しますか？", ui::kWhite);
            drawButtons(kAskingButtons);
            break;
        case EditorMode::Telling:
            drawBox();
            for (int line = 0; line < 3; ++line) {
                ui::drawFitted(kTextX, kBox.y + 30 + 30 * line, editor.message[line], kTextWidth,
                               line == 0 ? ui::kRed : ui::kWhite);
            }
            if (editor.offerSaveAs) {
                drawButtons(kFailedSaveButtons);
            } else {
                drawButtons(kTellingButtons);
            }
            break;
        // The braces give `name` its own scope; C++ does not allow the later case labels to jump
        // past its initialization.
        case EditorMode::Overwriting: {
            drawBox();
            const std::string name = shownFileName(editor.document.path);
            // During a save-as the document already carries the new path, so `name` is the file
            // about to be replaced. `savingAs` tells a file that was already there from the
            // editor's own file changed by something else.
            ui::drawFitted(kTextX, kBox.y + 30,
                           editor.savingAs ? name + " はもうあります。"
                                           : name + " は開いた後にほかで変更されました。",
                           kTextWidth, ui::kRed);
            ui::drawFitted(kTextX, kBox.y + 60, "上書きすると、そのファイルの中身は失われます。",
                           kTextWidth, ui::kWhite);
            ui::drawFitted(kTextX, kBox.y + 90, "上書きしますか？", kTextWidth, ui::kWhite);
            drawButtons(kOverwritingButtons);
            break;
        }
        case EditorMode::Restoring:
            drawBox();
            ui::drawFitted(kTextX, kBox.y + 30,
                           shownFileName(editor.document.path) + " の保存されていない編集が",
                           kTextWidth, ui::kYellow);
            ui::drawFitted(kTextX, kBox.y + 60, "前回エディターが終了させられたときに残りました。",
                           kTextWidth, ui::kWhite);
            ui::drawFitted(kTextX, kBox.y + 90, "復元しますか？", kTextWidth, ui::kWhite);
            drawButtons(kRestoringButtons);
            break;
        case EditorMode::SavingAs:
            drawBox();
            platform::drawText(kTextX, kBox.y + 16, "別名で保存", ui::kWhite);
            platform::drawText(kTextX, kBox.y + 44, "保存するファイルのパス", ui::kWhite);
            drawField(kPathField, editor.typedPath, true);
            platform::drawText(kTextX, kBox.y + 136, "Enter: 保存　Esc: やめる", ui::kGrey);
            drawButtons(kSavingAsButtons);
            break;
        default:
            break;
    }
}
