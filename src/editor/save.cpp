#include "editor/save.h"

#include <cerrno>
#include <cstring>

#include "editor/clear_check.h"
#include "platform/platform.h"

namespace {

// Far above any stage file or clearing script; more is no file of ours.
constexpr std::int64_t kMaxFileBytes = 64 << 20;

int writeText(const std::string& path, const std::string& text) {
    return platform::writeWholeFile(path.c_str(), text.data(), text.size());
}

}  // namespace

int readWhole(const std::string& path, std::string& text) {
    text.clear();
    int error = 0;
    const int handle = platform::openFileToRead(path.c_str(), error);
    if (handle < 0) return error;
    char buffer[8192];
    for (;;) {
        const long got = platform::readFile(handle, buffer, sizeof buffer, error);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (static_cast<std::int64_t>(text.size()) > kMaxFileBytes) {
            error = EFBIG;
            break;
        }
    }
    platform::closeFileToRead(handle);
    return error;
}

bool fileUnchangedOnDisk(const Document& document) {
    std::string now;
    const int error = readWhole(document.path, now);
    if (error == ENOENT) return !document.onDisk;
    return error == 0 && document.onDisk && now == document.diskText;
}

int saveStageAndProof(Editor& editor, std::string& leftBehind) {
    leftBehind.clear();
    Document& document = editor.document;
    const std::string scriptPath = proofScriptPath(document.path);
    const ProofPlan plan = planProof(editor);
    // A new script goes first, so that the stage never names one that is
    // not there; the old one is kept to be put back should the stage fail.
    std::string oldScript;
    bool hadScript = false;
    if (plan.step == ProofPlan::Write) {
        const int unread = readWhole(scriptPath, oldScript);
        if (unread != 0 && unread != ENOENT) return unread;
        hadScript = unread == 0;
        const int error = writeText(scriptPath, plan.script);
        if (error != 0) return error;
    }
    const std::string oldLine = document.proof;
    document.proof = plan.line;
    const std::string text = documentText(document);
    const int error = writeText(document.path, text);
    if (error != 0) {
        document.proof = oldLine;
        if (plan.step == ProofPlan::Write) {
            const int undone = hadScript ? writeText(scriptPath, oldScript)
                                         : platform::removeFile(scriptPath.c_str());
            if (undone != 0 && undone != ENOENT) leftBehind = scriptPath;
        }
        return error;
    }
    document.onDisk = true;
    document.diskText = text;
    if (plan.step == ProofPlan::Write) editor.proofScriptWritten = true;
    // Only now that no stage names it: a script that stays behind after a
    // failure here is claimed by nothing.
    if (plan.step == ProofPlan::Remove) {
        platform::removeFile(scriptPath.c_str());
        editor.proofScriptWritten = false;
    }
    return 0;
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
        case EFBIG:
            return "ファイルの大きさの上限を超えます";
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
