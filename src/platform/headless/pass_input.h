// What the headless backend's files share: the editor's scripted input
// taken at the start of each pass, and putting each file's state back as a
// fresh process has it.
#pragma once

namespace headless::detail {

// Called by processMessages(): the presses set since the last call become
// this pass's. False when the window was closed outside the editor.
bool takeNextPassInput();
void resetEditorInput();
void resetLinks();
void resetHttp();

}  // namespace headless::detail
