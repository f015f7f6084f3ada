// The editor's picture: the stage view, the panel, a box waiting for an
// answer and a passing note.
#pragma once

#include "editor/editor.h"
#include "platform/platform.h"

// `playerGraphic`: the chick's image, drawn where a run starts.
void drawEditor(const Editor& editor, int playerGraphic, const platform::Mouse& mouse);

// The parts, each in its own file.
void drawStageView(const Editor& editor, int playerGraphic, const platform::Mouse& mouse);
void drawPanel(const Editor& editor, const platform::Mouse& mouse);
void drawClearCheck(const Editor& editor);
// A tile as the editor shows it: its picture, and the mark of a tile that
// looks like another or like nothing.
void drawEditorTile(int code, int x, int y);
