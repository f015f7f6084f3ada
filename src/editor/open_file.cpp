#include "editor/open_file.h"

#include <filesystem>
#include <system_error>

#include "stage/layouts.h"
#include "stage/stage_file.h"
#include "text/shown_name.h"

bool openDocument(const std::string& path, int fromStage, Document& document, std::string& error) {
    std::error_code unread;
    if (std::filesystem::status(path, unread).type() == std::filesystem::file_type::not_found) {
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
