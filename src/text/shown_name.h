// File names, and anything else a user typed, as every message prints them.
// A name is outside text: left raw, a newline in it could forge a line of
// output and an escape sequence could move the cursor, recolour or retitle
// the terminal. So every message that names a file passes it through here.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace text {

// One byte as a C escape.
inline std::string escaped(unsigned char byte) {
    switch (byte) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\v':
            return "\\v";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            break;
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    return octal;
}

// `name` as `ls -b` writes it: each control character, bidirectional
// control and byte that is not UTF-8 as a C escape (\n, \t, \033, \377)
// and each backslash doubled, so that no escaped name can pass for another;
// everything else, printable non-ASCII characters included, as it stands.
inline std::string shownName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Character character = firstCharacter(name.substr(at));
        const std::string_view bytes = name.substr(at, character.length);
        at += character.length;
        if (character.wellFormed && !isControlCharacter(character.codePoint)) {
            if (bytes == "\\") shown += '\\';
            shown += bytes;
            continue;
        }
        for (const char byte : bytes) shown += escaped(static_cast<unsigned char>(byte));
    }
    return shown;
}

}  // namespace text
