#include "exchange/keys.h"

#include <nettle/sha2.h>

#include <array>
#include <cstdint>

#include "text/utf8.h"

namespace exchange {

std::string sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    return hex;
}

std::string bearerKey(std::string_view authorization, std::string& problem) {
    constexpr std::string_view kScheme = "Bearer ";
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
        if (character <= ' ' || character > '~') {
            problem = "a key is printable ASCII without blanks";
            return {};
        }
    }
    return std::string(key);
}

std::string nameProblem(std::string_view name) {
    if (name.empty()) return "a name cannot be empty";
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
