#include "editor/open_file.h"

#include <cerrno>

#include "platform/platform.h"
#include "stage/layouts.h"
#include "stage/stage_file.h"
#include "text/shown_name.h"

bool openDocument(const std::string& path, int fromStage, Document& document, std::string& error) {
    int openError = 0;
    const int handle = platform::openFileToRead(path.c_str(), openError);
    if (handle >= 0) platform::closeFileToRead(handle);
    if (handle < 0 && openError == ENOENT) {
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
