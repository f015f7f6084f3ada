#include "editor/save.h"

#include <cerrno>

#include "platform/platform.h"

int writeDocument(const Document& document) {
    const std::string text = documentText(document);
    int error = 0;
    const int file = platform::createRecordingFile(document.path.c_str(), true, error);
    if (file < 0) return error;
    error = platform::writeRecordingFile(file, text.data(), text.size(), 0);
    if (error == 0) error = platform::publishRecordingFile(file);
    const int closed = platform::closeRecordingFile(file);
    return error != 0 ? error : closed;
}

std::string failureReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "書き込みが許されていません";
        case EROFS:
            return "読み取り専用の場所です";
        case ENOSPC:
        case EDQUOT:
            return "空き容量がありません";
        case ENOENT:
        case ENOTDIR:
            return "フォルダーがありません";
        case EISDIR:
            return "フォルダーの名前です";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        default:
            return "書き込めません (エラー " + std::to_string(error) + ")";
    }
}
