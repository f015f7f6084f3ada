// Sharing the stage being edited: its link (stage/stage_link.h) given to the
// platform to copy, and shown in a box until read, so that it can be passed
// on by hand wherever the clipboard cannot take it.
#pragma once

#include <string>
#include <string_view>

#include "editor/editor.h"
#include "platform/platform.h"

// The link to the document's stage as it is now, saved or not, with the
// title and author its file would have (linkNotes): `address` without its "#..." part,
// then "#stage=" and the text; the text alone when `address` is empty. The
// text is the one `pyoko-sim --link` gives for the saved file.
std::string stageLinkOf(const Document& document, std::string_view address);

// A new file at `path` holding the stage of a received link (whole, or the
// text after its "#stage="), with the title and author it carries: false
// with `error` said when the link is damaged or `path` exists already.
bool documentOfLink(const std::string& path, std::string_view link, Document& document,
                    std::string& error);

// Shares the link: to the page's own address where the game has one (a
// browser), else to the editor's share address.
void shareStage(Editor& editor);

// Whether the panel's share button was clicked this pass.
bool shareButtonClicked(const platform::Mouse& mouse, int clicked);
void drawShareButton();

void handleSharing(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked);
void drawSharing(const Editor& editor);
