/*
 * Keeps undo and redo as two stacks of closed steps, and one open step that collects changes.
 * changeCell and changeNames alter the document at once and record the values before and after in
 * the open step, until closeStep moves it to the done stack. undo and redo close the open step
 * first, then apply one step and move it to the other stack. Serial numbers on the steps tell
 * whether the document is as it was saved.
 */
#include "editor/history.h"

#include <algorithm>

namespace {

long lastDone(const History& history) {
    return history.done.empty() ? 0 : history.done.back().serial;
}

void apply(Document& document, const Change& change, bool forward) {
    if (forward) {
        for (const CellChange& cell : change.cells) document.map[cell.cell] = cell.after;
    } else {
        for (auto cell = change.cells.rbegin(); cell != change.cells.rend(); ++cell) {
            document.map[cell->cell] = cell->before;
        }
    }
    if (change.names.made) {
        document.title = forward ? change.names.titleAfter : change.names.titleBefore;
        document.author = forward ? change.names.authorAfter : change.names.authorBefore;
    }
}

}  // namespace

void changeCell(Document& document, History& history, int cell, std::int32_t code) {
    std::int32_t& current = document.map[cell];
    if (current == code) return;
    // A step holds one entry per cell, with the first value before and the last value after. A
    // cell going from 0 to 5 to 7 in one step is recorded as 0 and 7.
    std::vector<CellChange>& cells = history.open.cells;
    const auto earlier = std::find_if(cells.begin(), cells.end(), [cell](const CellChange& change) {
        return change.cell == cell;
    });
    if (earlier != cells.end()) {
        earlier->after = code;
    } else {
        cells.push_back({cell, current, code});
    }
    current = code;
}

void changeNames(Document& document, History& history, const std::string& title,
                 const std::string& author) {
    if (document.title == title && document.author == author) return;
    NamesChange& names = history.open.names;
    // The old names are taken only at the first change in a step, so undo goes back to the names
    // from before the step.
    if (!names.made) {
        names.made = true;
        names.titleBefore = document.title;
        names.authorBefore = document.author;
    }
    names.titleAfter = document.title = title;
    names.authorAfter = document.author = author;
}

void closeStep(History& history) {
    Change& open = history.open;
    // A stroke that painted a cell over and back again changed nothing.
    std::erase_if(open.cells, [](const CellChange& cell) { return cell.before == cell.after; });
    const bool namesChanged =
        open.names.made && (open.names.titleBefore != open.names.titleAfter ||
                            open.names.authorBefore != open.names.authorAfter);
    if (!open.cells.empty() || namesChanged) {
        // Cleared when the names ended as they began, so that apply leaves them alone.
        open.names.made = namesChanged;
        open.serial = history.nextSerial++;
        history.done.push_back(std::move(open));
        // Only a step that changed something drops the redo steps; an empty one leaves them in
        // place.
        history.undone.clear();
    }
    open = Change{};
}

bool undo(Document& document, History& history) {
    // A step still open becomes the one that is undone.
    closeStep(history);
    if (history.done.empty()) return false;
    apply(document, history.done.back(), false);
    history.undone.push_back(std::move(history.done.back()));
    history.done.pop_back();
    return true;
}

bool redo(Document& document, History& history) {
    // If the open step holds real changes, closing it clears the undone steps, and there is
    // nothing left to redo.
    closeStep(history);
    if (history.undone.empty()) return false;
    apply(document, history.undone.back(), true);
    history.done.push_back(std::move(history.undone.back()));
    history.undone.pop_back();
    return true;
}

bool hasUnsavedChanges(const History& history) {
    const bool openChanges = !history.open.cells.empty() || history.open.names.made;
    // Serials are compared, not the number of steps. Saved at 3, an undo followed by a new edit
    // leaves as many steps as before, but the last has a newer serial and so counts as unsaved;
    // undo and then redo comes back to 3.
    return openChanges || lastDone(history) != history.savedSerial;
}

// A step still open is not covered by this and goes on counting as unsaved.
void markSaved(History& history) { history.savedSerial = lastDone(history); }
