// Scripts read through the platform's files, a piece at a time.
#include <cerrno>

#include "platform/file_errors.h"
#include "platform/platform.h"
#include "script/script.h"

namespace script {

ScriptParse readScriptFile(const std::string& path) {
    ScriptReader reader;
    ScriptParse failed;
    int error = 0;
    const int file = platform::openFileToRead(path.c_str(), error);
    if (file < 0) {
        failed.error = error == EISDIR ? "a directory, not a script"
                                       : "cannot read: " + platform::fileErrorText(error);
        return failed;
    }
    // The pending part of a line never exceeds the bound plus one chunk.
    std::string pending;
    char chunk[65536];
    for (;;) {
        const long got = platform::readFile(file, chunk, sizeof chunk, error);
        if (got < 0) {
            failed.error = "cannot read: " + platform::fileErrorText(error);
            platform::closeFileToRead(file);
            return failed;
        }
        if (got == 0) break;
        pending.append(chunk, static_cast<std::size_t>(got));
        std::string_view rest = pending;
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
            if (!reader.addLine(rest.substr(0, end))) {
                platform::closeFileToRead(file);
                return std::move(reader).finish();
            }
            rest.remove_prefix(end + 1);
        }
        // A line already past the bound is refused without waiting for its end.
        if (rest.size() > reader.nextLineLimit()) {
            reader.addLine(rest);
            platform::closeFileToRead(file);
            return std::move(reader).finish();
        }
        pending.erase(0, pending.size() - rest.size());
    }
    platform::closeFileToRead(file);
    if (!pending.empty()) reader.addLine(pending);
    return std::move(reader).finish();
}

}  // namespace script
