#include "editor/dialogs.h"

#include <array>
#include <string>
#include <string_view>

#include "editor/actions.h"
#include "editor/ui.h"
#include "platform/platform.h"
#include "text/utf8.h"

namespace {

constexpr int kMaxNameCharacters = 40;
constexpr ui::Box kBox{60, 130, 520, 220};
constexpr int kButtonY = kBox.y + kBox.height - 44;
constexpr int kButtonHeight = 30;
constexpr int kTextX = kBox.x + 20;
constexpr int kTextWidth = kBox.width - 40;

struct Button {
    ui::Box box;
    const char* label;
    int action;  // the EditorAction the button stands for
};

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
constexpr std::array<ui::Box, 2> kNameFields = {{
    {kBox.x + 90, kBox.y + 50, 400, 26},
    {kBox.x + 90, kBox.y + 96, 400, 26},
}};

// The keys pressed, and the buttons clicked as the keys they stand for.
template <std::size_t N>
int answers(const std::array<Button, N>& buttons, const platform::Mouse& mouse,
            const platform::EditorInput& input, int clicked) {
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

int characterCount(std::string_view text) {
    int count = 0;
    for (std::size_t at = 0; at < text.size(); at += text::firstCharacter(text.substr(at)).length) {
        ++count;
    }
    return count;
}

// Typed text as a name takes it: no control characters, nothing that is
// not UTF-8, and no more than fits.
void typeInto(std::string& name, std::string_view typed) {
    for (std::size_t at = 0; at < typed.size();) {
        const text::Utf8Character character = text::firstCharacter(typed.substr(at));
        const bool fits = characterCount(name) < kMaxNameCharacters;
        if (character.wellFormed && !text::isControlCharacter(character.codePoint) && fits) {
            name += typed.substr(at, character.length);
        }
        at += character.length;
    }
}

void eraseLast(std::string& name) {
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
        name.pop_back();
    }
    if (!name.empty()) name.pop_back();
}

void drawBox() {
    platform::fillRectangle(0, 0, platform::kScreenWidth, platform::kScreenHeight, ui::kBlack, 140);
    platform::fillRectangle(kBox.x, kBox.y, kBox.width, kBox.height, ui::kPanel, 255);
    ui::outline(kBox, ui::kWhite, 2);
}

void drawNaming(const NameEntry& naming) {
    platform::drawText(kTextX, kBox.y + 16, "ステージの名前と作者", ui::kWhite);
    const char* labels[] = {"名前", "作者"};
    const std::string* values[] = {&naming.title, &naming.author};
    for (int field = 0; field < 2; ++field) {
        const ui::Box& box = kNameFields[field];
        const bool active = naming.field == field;
        platform::drawText(kTextX, box.y + 5, labels[field], ui::kWhite);
        platform::fillRectangle(box.x, box.y, box.width, box.height, ui::kBlack, 255);
        ui::outline(box, active ? ui::kYellow : ui::kGrey);
        // The end of a long name, where the typing happens.
        std::string shown = *values[field];
        while (ui::textWidth(shown) > box.width - 24)
            shown.erase(0, text::firstCharacter(shown).length);
        if (active) shown += "_";
        platform::drawText(box.x + 6, box.y + 5, shown.c_str(), ui::kWhite);
    }
    platform::drawText(kTextX, kBox.y + 136, "Enter: 次へ・決定　Esc: やめる", ui::kGrey);
    drawButtons(kNamingButtons);
}

}  // namespace

void handleNaming(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                  int clicked) {
    NameEntry& naming = editor.naming;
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
        editor.mode = EditorMode::Editing;
        if (saveNow(editor)) editor.finished = true;
    } else if (pressed & platform::EditNo) {
        editor.finished = true;
    }
}

void handleTelling(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked) {
    const int pressed = answers(kTellingButtons, mouse, input, clicked);
    if (pressed & (platform::EditConfirm | platform::EditCancel)) editor.mode = EditorMode::Editing;
}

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
            drawButtons(kTellingButtons);
            break;
        default:
            break;
    }
}
