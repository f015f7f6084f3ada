/*
 * Turns a stage into a link and back, and runs the screen that shows the link. shareStage builds
 * the link, hands it to the platform and keeps both link and outcome in the editor before
 * switching to Sharing mode; drawSharing reads them from there, and handleSharing returns to
 * Editing. documentOfLink goes the other way and makes a new document from a link.
 */
#include "editor/share.h"

#include <filesystem>
#include <system_error>

#include "editor/actions.h"
#include "editor/layout.h"
#include "editor/ui.h"
#include "stage/stage_link.h"
#include "stage/stage_text.h"
#include "text/shown_name.h"

namespace {

// The palette's last place, after the tools.
constexpr ui::Box kShareButton{
    editor_layout::kPanelX + editor_layout::kShareSlot % editor_layout::kPaletteColumns * kTileSize,
    editor_layout::kShareSlot / editor_layout::kPaletteColumns* kTileSize, kTileSize, kTileSize};

constexpr ui::Box kBox{20, 90, 600, 300};
constexpr int kTextX = kBox.x + 20;
constexpr int kTextWidth = kBox.width - 40;
// The link is long: it is written small, as many letters a line as fit.
constexpr int kLinkFontSize = 12;
constexpr int kLinkLineHeight = 15;
constexpr int kLinkLines = 11;
constexpr ui::Box kCloseButton{kBox.x + (kBox.width - 140) / 2, kBox.y + kBox.height - 42, 140, 30};

}  // namespace

std::string stageLinkOf(const Document& document, std::string_view address) {
    // Read back from the text a save writes, so that the title and author
    // are the saved file's.
    const StageTextRead saved = readStageText(documentText(document));
    std::string text = stageLinkText(document.map, linkNotes(saved.comments));
    if (address.empty()) return text;
    // Whatever follows a '#' in the address is cut off before the mark is added; without one, find
    // gives npos and substr takes the whole address.
    return std::string(address.substr(0, address.find('#'))) + std::string(kStageLinkMark) + text;
}

bool documentOfLink(const std::string& path, std::string_view link, Document& document,
                    std::string& error) {
    // The link is read before the path is looked at, and `document` is assigned only once both
    // have passed, so a failure leaves it as it was.
    const StageTextRead read = readStageLink(link);
    if (!read.problem.empty()) {
        error = describeStageFault("--from-link", read);
        return false;
    }
    std::error_code unread;
    // symlink_status does not follow links, so even a dangling link counts as taken. Only a
    // definite not_found goes on; a failed lookup is refused too.
    if (std::filesystem::symlink_status(path, unread).type() !=
        std::filesystem::file_type::not_found) {
        error = text::shownName(path) + " exists; --from-link is for a new file";
        return false;
    }
    document = newDocument(path, read.map);
    const StageCredit credit = creditOf(read.comments);
    document.title = credit.title;
    document.author = credit.author;
    return true;
}

void shareStage(Editor& editor) {
    // End a drag still in progress first, so that the link is made from the document after it.
    finishStroke(editor);
    const std::string page = platform::pageAddress();
    // The page's own address goes before the configured one. With both empty, the link is the bare
    // stage text.
    editor.sharedLink = stageLinkOf(editor.document, page.empty() ? editor.shareAddress : page);
    editor.shared = platform::shareLink(editor.sharedLink.c_str());
    editor.mode = EditorMode::Sharing;
}

bool shareButtonClicked(const platform::Mouse& mouse, int clicked) {
    return (clicked & platform::MouseLeft) != 0 && mouse.overPicture &&
           ui::contains(kShareButton, mouse.x, mouse.y);
}

void drawShareButton() { ui::drawButton(kShareButton, "共有"); }

void handleSharing(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked) {
    const bool closed =
        (clicked & platform::MouseLeft) != 0 && ui::contains(kCloseButton, mouse.x, mouse.y);
    // Confirm and cancel do the same here: the link was already shared when the screen opened, so
    // there is nothing to take back.
    if (closed || (input.pressed & (platform::EditConfirm | platform::EditCancel)) != 0) {
        editor.mode = EditorMode::Editing;
    }
}

void drawSharing(const Editor& editor) {
    platform::fillRectangle(0, 0, platform::kScreenWidth, platform::kScreenHeight, ui::kBlack, 140);
    platform::fillRectangle(kBox.x, kBox.y, kBox.width, kBox.height, ui::kPanel, 255);
    ui::outline(kBox, ui::kWhite, 2);
    platform::drawText(kTextX, kBox.y + 14, "このステージのリンク", ui::kWhite);
    const char* how = editor.shared == platform::Shared::Copied ? "クリップボードにコピーしました。"
                      : editor.shared == platform::Shared::Asked
                          ? "ページの下にも出しました。"
                          : "クリップボードが使えません。書き写してください。";
    platform::drawText(kTextX, kBox.y + 38, how,
                       editor.shared == platform::Shared::Refused ? ui::kRed : ui::kGreen);
    platform::setFontSize(kLinkFontSize);
    const std::string& link = editor.sharedLink;
    // At 6 pixels a letter, 560 pixels hold 93 letters, so the 11 lines show at most 1023.
    const std::size_t perLine =
        static_cast<std::size_t>(kTextWidth / (kLinkFontSize / 2));  // ASCII only
    for (int line = 0; line < kLinkLines && line * perLine < link.size(); ++line) {
        std::string shown = link.substr(line * perLine, perLine);
        // More link remains only if this last line is full, so it has three letters to give up for
        // the dots. A link of 1100 letters shows its first 1020 and then \"...\".
        if (line == kLinkLines - 1 && (line + 1) * perLine < link.size()) {
            shown.replace(shown.size() - 3, 3, "...");
        }
        platform::drawText(kTextX, kBox.y + 66 + line * kLinkLineHeight, shown.c_str(),
                           ui::kYellow);
    }
    // The small size would otherwise carry over to the button's label.
    platform::setFontSize(16);
    ui::drawButton(kCloseButton, "閉じる Enter");
}
