// The keys while editing: commands, the palette's keys and scrolling.
#pragma once

#include "editor/editor.h"
#include "game/game.h"
#include "platform/platform.h"

void handleEditingKeys(Editor& editor, Game& game, const platform::Mouse& mouse,
                       const platform::EditorInput& input);
