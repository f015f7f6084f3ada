#include "editor/actions.h"

#include <algorithm>

#include "editor/clear_check.h"
#include "editor/palette.h"
#include "editor/save.h"
#include "editor/view.h"
#include "text/shown_name.h"

void showNote(Editor& editor, std::string note) {
    editor.note = std::move(note);
    editor.noteAt = platform::clockMs();
}

void requestSave(Editor& editor) {
    const Document& document = editor.document;
    if (!editor.namesOffered && document.title.empty() && document.author.empty()) {
        editor.namesOffered = true;
        openNaming(editor, true);
        return;
    }
    saveNow(editor);
}

bool saveNow(Editor& editor) {
    closeStep(editor.history);
    int error = writeProof(editor);
    if (error == 0) error = writeDocument(editor.document);
    if (error != 0) {
        editor.mode = EditorMode::Telling;
        editor.message[0] = "保存できませんでした。";
        editor.message[1] = text::shownName(editor.document.path) + ": " + failureReason(error);
        editor.message[2] = "編集中のステージはそのまま残っています。";
        return false;
    }
    editor.document.lines = linesToWrite(editor.document);
    editor.document.written = true;
    markSaved(editor.history);
    showNote(editor, "保存しました");
    return true;
}

void requestClose(Editor& editor) {
    finishStroke(editor);
    if (hasUnsavedChanges(editor.history)) {
        editor.mode = EditorMode::Asking;
    } else {
        editor.finished = true;
    }
}

void openNaming(Editor& editor, bool saveAfter) {
    finishStroke(editor);
    editor.naming = NameEntry{0, editor.document.title, editor.document.author, saveAfter};
    editor.mode = EditorMode::Naming;
}

void finishNaming(Editor& editor, bool keep) {
    editor.mode = EditorMode::Editing;
    if (keep) {
        changeNames(editor.document, editor.history, editor.naming.title, editor.naming.author);
        closeStep(editor.history);
    }
    // A first save goes ahead whether or not names were given.
    if (editor.naming.saveAfter) saveNow(editor);
}

int paintCode(const Editor& editor, int button) {
    return button == platform::MouseLeft ? kPalette[editor.chosen].code : Empty;
}

void finishStroke(Editor& editor) {
    Stroke& stroke = editor.stroke;
    if (stroke.drag == Drag::Rectangle) {
        const int code = paintCode(editor, stroke.button);
        const auto [left, right] = std::minmax(stroke.fromColumn, stroke.lastColumn);
        const auto [top, bottom] = std::minmax(stroke.fromRow, stroke.lastRow);
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                changeCell(editor.document, editor.history, stageCell(column, row), code);
            }
        }
    }
    closeStep(editor.history);
    stroke = Stroke{};
}
