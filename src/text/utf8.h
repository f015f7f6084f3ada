// Reading UTF-8 one character at a time, for text from outside the game
// (stage files, file names) that must be counted and shown as a person sees
// it rather than byte by byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// The first character of `bytes` (which is not empty): its code point and
// its length in bytes. A byte that starts no well-formed character (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, past
// U+10FFFF) is a character of its own, one byte long, with `wellFormed`
// false and `codePoint` the byte's value.
struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool wellFormed = true;
};

constexpr Utf8Character firstCharacter(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1, true};
    const Utf8Character malformed{lead, 1, false};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t least = 0;  // anything below is an overlong form
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        least = 0x10000;
    } else {
        return malformed;
    }
    if (bytes.size() < length) return malformed;
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(bytes[index]);
        if ((next & 0xC0u) != 0x80u) return malformed;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < least || surrogate || codePoint > 0x10FFFF) return malformed;
    return {codePoint, length, true};
}

// Characters that change what a terminal shows rather than show something:
// the C0 and C1 controls, DEL, the line and paragraph separators and the
// bidirectional embeddings, overrides and isolates (which can make a name
// read as another).
constexpr bool isControlCharacter(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029 || (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace text
