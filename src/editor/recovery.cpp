/*
 * Keeps unsaved work in a file outside the stage's own folder and puts it back later. recoveryPath
 * derives the place from the stage's path and the environment, and keeping, reading and forgetting
 * each work it out again, so they meet at the same file only while both give the same result.
 * Restoring goes through the edit history instead of replacing the document, so it can be undone
 * like an edit.
 */
#include "editor/recovery.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "editor/save.h"
#include "platform/platform.h"
#include "stage/stage_text.h"

namespace {

// An unset variable and an empty one look the same to the callers.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// FNV-1a: enough to keep the files of two paths apart, not a secret.
std::uint64_t pathHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char letter : text) {
        hash ^= letter;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The file's own name, to be recognised by, in letters any file system
// takes and none that could lead out of the folder.
std::string safeName(const std::string& name) {
    std::string safe;
    // Works on bytes, at most 80 of them, so a letter of several bytes in UTF-8 becomes several
    // underscores. A dot is kept only after the first place: \"..\" turns into \"_.\".
    for (const char letter : name.substr(0, 80)) {
        const bool plain = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                           (letter >= '0' && letter <= '9') || letter == '-' || letter == '_' ||
                           (letter == '.' && !safe.empty());
        safe += plain ? letter : '_';
    }
    return safe;
}

std::string recoveryFolder() {
    const std::string state = environment("XDG_STATE_HOME");
    // The base directory specification: a relative value is to be ignored.
    if (!state.empty() && state.front() == '/') return state + "/pyoko";
    const std::string home = environment("HOME");
    // An empty folder means there is nowhere to keep the file; recoveryPath passes that on as an
    // empty path.
    if (home.empty()) return {};
    return home + "/.local/state/pyoko";
}

}  // namespace

std::string recoveryPath(const std::string& path) {
    const std::string folder = recoveryFolder();
    if (folder.empty()) return {};
    std::error_code unknown;
    // Different spellings of one path must give one hash: \"a/../b.txt\" and \"b.txt\" from the
    // same working folder agree. This is done on the text alone, so symbolic links are not
    // resolved.
    const std::filesystem::path absolute =
        std::filesystem::absolute(path, unknown).lexically_normal();
    // 16 hexadecimal digits for 64 bits, padded with zeros, and the terminating null.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(pathHash(absolute.string())));
    return folder + "/" + safeName(absolute.filename().string()) + "-" + hash + ".recovered.txt";
}

int keepRecovery(const Document& document, std::string& where) {
    where = recoveryPath(document.path);
    if (where.empty()) return ENOENT;
    std::error_code made;
    // The folder may not exist on first use; finding it already there is not an error.
    std::filesystem::create_directories(std::filesystem::path(where).parent_path(), made);
    if (made) return made.value();
    const std::string text = documentText(document);
    return platform::writeWholeFile(where.c_str(), text.data(), text.size());
}

bool readRecovery(const std::string& path, std::string& text) {
    const std::string where = recoveryPath(path);
    // A missing recovery file and one that cannot be read both give false.
    return !where.empty() && readWhole(where, text) == 0;
}

void forgetRecovery(const std::string& path) {
    const std::string where = recoveryPath(path);
    if (!where.empty()) platform::removeFile(where.c_str());
}

void keepUnsavedWork(const Editor& editor) {
    if (editor.finished || !hasUnsavedChanges(editor.history)) return;
    std::string where;
    const int error = keepRecovery(editor.document, where);
    if (error == 0) {
        std::fprintf(stderr,
                     "pyoko: unsaved changes to %s kept in %s; the next --edit offers them\n",
                     editor.document.path.c_str(), where.c_str());
    } else {
        std::fprintf(stderr, "pyoko: unsaved changes to %s are lost: %s: %s\n",
                     editor.document.path.c_str(), where.c_str(), std::strerror(error));
    }
}

bool restoreRecovery(Editor& editor, const std::string& text) {
    const StageTextRead read = readStageText(text);
    // Checked before the first change, so a text that is no stage leaves the document and its
    // history untouched.
    if (!read.problem.empty()) return false;
    const StageMap& map = read.map;
    const Document recovered = documentOfText(editor.document.path, text, map);
    for (int cell = 0; cell < static_cast<int>(map.size()); ++cell) {
        // Only cells that differ enter the step. The document keeps its own path and what it knows
        // of the file on disk, since neither is taken from `recovered`.
        if (editor.document.map[cell] != map[cell]) {
            changeCell(editor.document, editor.history, cell, map[cell]);
        }
    }
    if (recovered.title != editor.document.title || recovered.author != editor.document.author) {
        changeNames(editor.document, editor.history, recovered.title, recovered.author);
    }
    // Cells and names share this one step, so a single undo takes back the whole restoration. If
    // nothing differed, no step is made.
    closeStep(editor.history);
    return true;
}
