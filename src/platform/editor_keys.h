// The keys the stage editor knows, as the editor actions each stands for:
// the SDL backend reads the keyboard through these sets and the headless
// backend's scripted presses are made of them. Enter both plays the stage
// and answers a question, Escape both leaves the editor and a question: the
// editor acts on whichever its state calls for.
#pragma once

#include "platform/platform.h"

namespace platform {

enum EditorKey : int {
    // With Ctrl.
    KeyUndo = EditUndo,      // Ctrl+Z
    KeyRedo = EditRedo,      // Ctrl+Y, Ctrl+Shift+Z
    KeySave = EditSave,      // Ctrl+S
    KeySaveAs = EditSaveAs,  // Ctrl+Shift+S
    // On their own.
    KeyEnter = EditPlay | EditConfirm,
    KeyEscape = EditClose | EditCancel,
    KeyBackspace = EditErase,
    KeyP = EditPractice,
    KeyY = EditYes,
    KeyN = EditNo,
    KeyT = EditName,
    KeyF = EditTool,
    KeyPageDown = EditNextTile,    // also ]
    KeyPageUp = EditPreviousTile,  // also [
    KeyHome = EditToStart,
    KeyEnd = EditToEnd,
    KeyC = EditCheck,
    KeyD = EditDemo,
    KeyL = EditShare,
    // Held.
    KeyLeft = EditScrollLeft,
    KeyRight = EditScrollRight,
    KeySpace = EditPan,
    KeyShift = EditRectangle,
};

}  // namespace platform
