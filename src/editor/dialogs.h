// The boxes that wait for an answer over the editor: the title and author
// being typed, whether to save before closing, whether to save over a file
// changed on disk, the path of a save as, and a message to be read.
#pragma once

#include "editor/editor.h"
#include "platform/platform.h"

// `clicked`: the buttons that went down since the previous pass.
void handleNaming(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                  int clicked);
void handleAsking(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                  int clicked);
void handleTelling(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked);
void handleOverwriting(Editor& editor, const platform::Mouse& mouse,
                       const platform::EditorInput& input, int clicked);
void handleRestoring(Editor& editor, const platform::Mouse& mouse,
                     const platform::EditorInput& input, int clicked);
void handleSavingAs(Editor& editor, const platform::Mouse& mouse,
                    const platform::EditorInput& input, int clicked);

// The box of the editor's mode, if it has one, over the rest of the picture.
void drawDialog(const Editor& editor);
