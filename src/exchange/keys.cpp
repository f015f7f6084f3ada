/*
 * Checks the text callers send as a key, a name or a search, without changing or storing it.
 * bearerKey and nameProblem also say why a text is refused, in words fit for the caller.
 */
#include "exchange/keys.h"

#include "text/utf8.h"

namespace exchange {

std::string bearerKey(std::string_view authorization, std::string& problem) {
    constexpr std::string_view kScheme = "Bearer ";
    // Matched exactly, capitals included. A second blank would count as part of the key, which may
    // hold none.
    if (!authorization.starts_with(kScheme)) {
        problem = "an Authorization: Bearer KEY header is required";
        return {};
    }
    const std::string_view key = authorization.substr(kScheme.size());
    if (key.size() < kShortestKey || key.size() > kLongestKey) {
        problem = "a key is 32 to 256 characters";
        return {};
    }
    for (const char character : key) {
        // A byte above 127 is caught either way: where char is signed it is negative, else it lies
        // above '~'.
        if (character <= ' ' || character > '~') {
            problem = "a key is printable ASCII without blanks";
            return {};
        }
    }
    return std::string(key);
}

bool isPlainText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const text::Utf8Character character = text::firstCharacter(text.substr(at));
        if (!character.wellFormed || text::isControlCharacter(character.codePoint)) return false;
        at += character.length;
    }
    return true;
}

std::string nameProblem(std::string_view name) {
    if (name.empty()) return "a name cannot be empty";
    // UTF-8 takes at most four bytes a character, so more than 160 bytes is surely more than 40
    // characters. 41 ASCII letters pass here and fail the count below.
    if (name.size() > kLongestNameBytes) return "a name is at most 40 characters";
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++characters) {
        const text::Utf8Character character = text::firstCharacter(name.substr(at));
        if (!character.wellFormed) return "a name must be UTF-8";
        if (text::isControlCharacter(character.codePoint)) {
            return "a name cannot hold control characters";
        }
        at += character.length;
    }
    if (characters > kLongestNameCharacters) return "a name is at most 40 characters";
    if (name.front() == ' ' || name.back() == ' ') return "a name cannot start or end blank";
    return {};
}

}  // namespace exchange
