// The memory bound a backend gives the solver it runs, unless the game gave
// one: every backend keeps the search within what it can afford.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline std::vector<std::string> withMemoryBound(std::vector<std::string> arguments, long mib) {
    constexpr std::string_view kOption = "--max-memory";
    for (const std::string& argument : arguments) {
        const std::string_view word = argument;
        if (word == kOption || (word.starts_with(kOption) && word[kOption.size()] == '=')) {
            return arguments;
        }
    }
    arguments.emplace_back(kOption);
    arguments.push_back(std::to_string(mib));
    return arguments;
}

}  // namespace platform
