/*
 * Decides which document the editor starts with and whether a later save could succeed.
 * openDocument makes a new document when nothing is found at the path and otherwise reads the
 * stage there; whyNotWritable only looks at the folder and the permissions and writes nothing.
 */
#include "editor/open_file.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "stage/layouts.h"
#include "stage/stage_file.h"
#include "text/shown_name.h"

bool openDocument(const std::string& path, int fromStage, Document& document, std::string& error) {
    std::error_code unread;
    if (std::filesystem::status(path, unread).type() == std::filesystem::file_type::not_found) {
        // Built-in stages count from 1, so 3 takes builtinStages[2]; the caller must keep the
        // number in range.
        document = newDocument(
            path, fromStage == 0 ? emptyStageWithFloor() : builtinStages[fromStage - 1]);
        return true;
    }
    if (fromStage != 0) {
        error = text::shownName(path) + " exists; --from is for a new file";
        return false;
    }
    StageTextRead read;
    std::string text;
    if (!readStageFile(path, read, text, error)) return false;
    document = documentOfText(path, text, read.map);
    return true;
}

int whyNotWritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code unread;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const fs::file_type folderType = fs::status(folder, unread).type();
    if (folderType == fs::file_type::not_found) return ENOENT;
    if (folderType != fs::file_type::directory) return ENOTDIR;
    // A save makes a new file in the folder, which takes the name.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    // symlink_status does not follow a link, so a dangling one counts as existing; access does
    // follow it and reports ENOENT, which is no obstacle here.
    if (fs::exists(fs::symlink_status(file, unread)) && ::access(path.c_str(), W_OK) != 0 &&
        errno != ENOENT) {
        return errno;
    }
    return 0;
}
