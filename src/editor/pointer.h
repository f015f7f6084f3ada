// The mouse while editing: painting, rectangles, the palette, the wheel and
// dragging the stage along.
#pragma once

#include "editor/editor.h"
#include "platform/platform.h"

// `clicked`: the buttons that went down since the previous pass.
void handlePointer(Editor& editor, const platform::Mouse& mouse, const platform::EditorInput& input,
                   int clicked);
