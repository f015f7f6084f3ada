#include "editor/save.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

int writeDocument(const Document& document) {
    const std::string text = documentText(document);
    return platform::writeWholeFile(document.path.c_str(), text.data(), text.size());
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
            return std::string("書き込めません: ") + std::strerror(error);
    }
}
