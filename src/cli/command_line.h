// The command lines of pyoko, pyoko-sim, pyoko-solve and pyoko-soak, all
// read by CLI11 and all behaving alike: --help and --version print and end
// the program with status 0, any other fault is one line on stderr, of at
// most about kLongestMessage bytes, and status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_values.h"
#include "text/shown_name.h"

namespace cli {

inline constexpr int kUsageError = 2;

// A message quotes what it refuses, and an argument can be as long as the
// system allows (a stage link, a path of a thousand folders). Past
// kLongestMessage bytes only its start and end are kept, which name the
// option and the reason, so the line still fits a terminal's scrollback.
inline constexpr std::size_t kLongestMessage = 600;

inline std::string shortened(std::string_view message) {
    if (message.size() <= kLongestMessage) return std::string(message);
    const auto isContinuation = [&message](std::size_t at) {
        return (static_cast<unsigned char>(message[at]) & 0xc0) == 0x80;
    };
    std::size_t headEnd = kLongestMessage * 2 / 3;
    while (headEnd > 0 && isContinuation(headEnd)) --headEnd;
    std::size_t tailStart = message.size() - kLongestMessage / 3;
    while (tailStart < message.size() && isContinuation(tailStart)) ++tailStart;
    return std::string(message.substr(0, headEnd)) + "...(" + std::to_string(tailStart - headEnd) +
           " bytes left out)..." + std::string(message.substr(tailStart));
}

inline void addVersion(CLI::App& app) { app.set_version_flag("--version", PYOKO_VERSION); }

// The arguments as CLI11 takes them, last first, with `--name=` read as
// getopt reads it for an option that takes a value: the empty value. (CLI11
// would take the next argument instead: `--record= --force` would record to
// a file named "--force".) A bare `--` ends the options.
inline std::vector<std::string> arguments(const CLI::App& app, int argc, const char* const* argv) {
    std::vector<std::string> options;
    int index = 1;
    for (; index < argc && std::string_view(argv[index]) != "--"; ++index) {
        const std::string_view argument = argv[index];
        const std::string_view name = argument.substr(0, argument.size() - 1);
        const CLI::Option* option = argument.starts_with("--") && argument.find('=') == name.size()
                                        ? app.get_option_no_throw(std::string(name))
                                        : nullptr;
        const bool emptyValue = option != nullptr && option->get_items_expected_max() > 0;
        options.emplace_back(emptyValue ? name : argument);
        if (emptyValue) options.emplace_back();
    }
    for (; index < argc; ++index) options.emplace_back(argv[index]);
    return {options.rbegin(), options.rend()};
}

// -1 when the program is to go on, else the status to end it with.
inline int parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(arguments(app, argc, argv));
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& fault) {
        // CLI11's messages quote the arguments as they came.
        std::fprintf(stderr, "%s: %s (--help lists the options)\n", app.get_name().c_str(),
                     shortened(text::shownName(fault.what())).c_str());
        return kUsageError;
    }
    return -1;
}

// One line on stderr for a problem found after parsing, with the usage
// status.
inline int refuse(const CLI::App& app, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), shortened(problem).c_str());
    return kUsageError;
}

}  // namespace cli
