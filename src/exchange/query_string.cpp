/*
 * Splits a request target at its first `?` into a decoded path and a map of decoded parameters.
 * One decoder serves both, but `+` means a blank only in the query. A bad escape empties the path,
 * while in a parameter it drops just that pair.
 */
#include "exchange/query_string.h"

#include <algorithm>
#include <optional>

namespace exchange {
namespace {

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// Nothing at all for a `%` without two hex digits after it.
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsBlank) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '+' && plusIsBlank) {
            out += ' ';
        } else if (text[at] != '%') {
            out += text[at];
        } else {
            // Both digits must lie inside the text: `%4` fails, as 0 + 2 >= 2, while `%41` passes
            // and gives 4 * 16 + 1 = 65, `A`.
            if (at + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[at + 1]);
            const int low = hexValue(text[at + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            at += 2;
        }
    }
    return out;
}

}  // namespace

Target splitTarget(std::string_view target) {
    Target split;
    const std::size_t question = target.find('?');
    split.path = percentDecoded(target.substr(0, question), false).value_or("");
    if (question == std::string_view::npos) return split;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::string_view pair = query.substr(0, query.find('&'));
        // The last pair has no `&` after it, so the step is capped at what is left.
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        const std::size_t equals = pair.find('=');
        const auto name = percentDecoded(pair.substr(0, equals), true);
        const auto value = percentDecoded(
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
        // The first value of a repeated name wins: `a=1&a=2` gives 1.
        if (name && value) split.parameters.try_emplace(*name, *value);
    }
    return split;
}

}  // namespace exchange
