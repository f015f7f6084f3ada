// Who may do what without passwords: a client's own random key, of which the
// server keeps only the SHA-256, and the display name people see.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exchange {

inline constexpr std::size_t kShortestKey = 32;
inline constexpr std::size_t kLongestKey = 256;
inline constexpr std::size_t kLongestNameCharacters = 40;
inline constexpr std::size_t kLongestNameBytes = 160;

// The key of an `Authorization: Bearer KEY` header value; empty with
// `problem` set when there is none or it is unfit (too short or long, or
// not plain printable ASCII).
std::string bearerKey(std::string_view authorization, std::string& problem);

// Whether `text` is well-formed UTF-8 without control characters: what a
// name or a search may hold. Both databases must see the same text, and
// PostgreSQL refuses bytes that are not UTF-8 and cuts a string at a NUL.
bool isPlainText(std::string_view text);

// Empty when `name` is fit to show: well-formed UTF-8, no control
// characters, 1 to kLongestNameCharacters characters and no blank ends;
// else why not.
std::string nameProblem(std::string_view name);

}  // namespace exchange
