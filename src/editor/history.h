// Every change to the document, for undo and redo: a stroke of the pen, a
// rectangle, a new title and author are one step each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/document.h"

struct CellChange {
    int cell;
    std::int32_t before;
    std::int32_t after;
};

struct NamesChange {
    bool made = false;
    std::string titleBefore, authorBefore;
    std::string titleAfter, authorAfter;
};

struct Change {
    long serial = 0;  // tells steps apart, also after an undo
    std::vector<CellChange> cells;
    NamesChange names;
};

struct History {
    std::vector<Change> done;
    std::vector<Change> undone;
    Change open;  // being made: a stroke while the button is held
    long nextSerial = 1;
    long savedSerial = 0;  // the serial of the last step done when last saved; 0 before any
};

// Puts `code` into the map's `cell` as part of the open step.
void changeCell(Document& document, History& history, int cell, std::int32_t code);
// Gives the document a new title and author as part of the open step.
void changeNames(Document& document, History& history, const std::string& title,
                 const std::string& author);
// Ends the open step; one that changed nothing is no step.
void closeStep(History& history);

// False when there is nothing to undo or redo.
bool undo(Document& document, History& history);
bool redo(Document& document, History& history);

// Whether the document differs from what was last saved (or, never saved,
// from what it started as).
bool hasUnsavedChanges(const History& history);
void markSaved(History& history);
