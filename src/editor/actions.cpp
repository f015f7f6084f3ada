#include "editor/actions.h"

#include <algorithm>

#include "editor/clear_check.h"
#include "editor/palette.h"
#include "editor/recovery.h"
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

bool saveNow(Editor& editor, bool overwrite) {
    closeStep(editor.history);
    Document& document = editor.document;
    if (!overwrite && !fileUnchangedOnDisk(document)) {
        editor.mode = EditorMode::Overwriting;
        return false;
    }
    std::string leftBehind;
    const int error = saveStageAndProof(editor, leftBehind);
    if (error != 0) {
        editor.mode = EditorMode::Telling;
        // The reason first: a long path is cut short at its end.
        editor.message[0] = "保存できませんでした: " + failureReason(error);
        editor.message[1] = text::shownName(document.path);
        editor.message[2] = leftBehind.empty()
                                ? "編集中のステージはそのまま残っています。"
                                : "証明を戻せませんでした: " + text::shownName(leftBehind);
        editor.offerSaveAs = true;
        editor.closeAfterSave = false;
        if (editor.savingAs) endSaveAs(editor, false);
        return false;
    }
    document.lines = linesToWrite(document);
    document.written = true;
    editor.savingAs = false;
    // Saved, the work kept from an editor ended earlier is no longer needed.
    forgetRecovery(document.path);
    markSaved(editor.history);
    showNote(editor, "保存しました");
    if (editor.closeAfterSave) editor.finished = true;
    return true;
}

void openSaveAs(Editor& editor) {
    finishStroke(editor);
    if (editor.savingAs) endSaveAs(editor, false);
    editor.typedPath = editor.document.path;
    editor.mode = EditorMode::SavingAs;
}

void saveAs(Editor& editor, const std::string& path) {
    editor.mode = EditorMode::Editing;
    if (path.empty()) return;
    if (path == editor.document.path) {
        saveNow(editor);
        return;
    }
    editor.beforeSaveAs = editor.document;
    editor.proofWrittenBeforeSaveAs = editor.proofScriptWritten;
    editor.savingAs = true;
    Document& document = editor.document;
    document.path = path;
    document.written = false;
    // Nothing is known of the new file yet: one already there is asked
    // about before it is replaced.
    document.onDisk = false;
    document.diskText.clear();
    // The old file's proof names the old file; a proof for the new one is
    // written only from a check that holds.
    document.proof.clear();
    editor.proofScriptWritten = false;
    saveNow(editor);
}

void endSaveAs(Editor& editor, bool saved) {
    if (!editor.savingAs) return;
    editor.savingAs = false;
    if (saved) return;
    editor.document = std::move(editor.beforeSaveAs);
    editor.proofScriptWritten = editor.proofWrittenBeforeSaveAs;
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
    if (!keep && editor.naming.saveAfter) {
        // Called off: no save, and the names are offered again next time.
        editor.namesOffered = false;
        return;
    }
    if (keep) {
        changeNames(editor.document, editor.history, editor.naming.title, editor.naming.author);
        closeStep(editor.history);
    }
    // A first save goes ahead whether or not names were typed.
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
