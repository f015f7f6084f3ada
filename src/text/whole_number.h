// The one way a number is written on every command line of the game and
// its tools: decimal digits and nothing else. No sign, blank, base prefix
// or exponent, and a leading zero does not make it octal: 010 is ten.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

// `digits` read as a whole number from `least` to `most` into `value`;
// false, with `value` untouched, for anything else (the empty text too).
constexpr bool readWholeNumber(std::string_view digits, std::uint64_t least, std::uint64_t most,
                               std::uint64_t& value) {
    if (digits.empty()) return false;
    std::uint64_t number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return false;
        const auto next = static_cast<std::uint64_t>(digit - '0');
        if (number > (UINT64_MAX - next) / 10) return false;
        number = number * 10 + next;
    }
    if (number < least || number > most) return false;
    value = number;
    return true;
}

}  // namespace text
