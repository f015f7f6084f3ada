// What an option's value may be, the same on every command line of the game
// and its tools. Each refusal is a CLI11 validation error, which names the
// option; cli::parse() prints it, the value shown safely, and ends the
// program with status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "text/whole_number.h"

namespace cli {

// The clock's readings are 31 bits wide, wherever a command line sets one.
inline constexpr std::int64_t kLatestClockStart = 2147483647;

// A whole number from `least` to `most` in the one grammar of
// text/whole_number.h. Given with ->transform(): it rewrites the value
// without its leading zeros, because CLI11's own conversion reads 010 as
// octal, 8.
inline CLI::Validator wholeNumber(std::uint64_t least, std::uint64_t most) {
    const std::string range = std::to_string(least) + " to " + std::to_string(most);
    return {[least, most, range](std::string& value) -> std::string {
                std::uint64_t number = 0;
                if (text::readWholeNumber(value, least, most, number)) {
                    value = std::to_string(number);
                    return {};
                }
                return "must be a whole number from " + range + " in decimal digits, not '" +
                       value + "'";
            },
            range, "whole number " + range};
}

// For every option whose value names something (a file, a script): an
// empty one names nothing, and taking it as "not given" would quietly do
// something other than what was asked.
inline const CLI::Validator kNotEmpty(
    [](const std::string& value) -> std::string {
        return value.empty() ? "must not be empty" : "";
    },
    "", "not empty");

}  // namespace cli
