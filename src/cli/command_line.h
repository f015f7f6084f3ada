// The command lines of pyoko, pyoko-sim, pyoko-solve and pyoko-soak, all
// read by CLI11 and all behaving alike: --help and --version print and end
// the program with status 0, any other fault is one line on stderr and
// status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

namespace cli {

inline constexpr int kUsageError = 2;

// Before conversion: only digits, so that hexadecimal, signs, blanks and
// exponents are refused, not read as some other number.
inline const CLI::Validator kDigitsOnly(
    [](std::string& text) -> std::string {
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return "";
        return "must be a whole number, not '" + text + "'";
    },
    "", "digits only");

inline void addVersion(CLI::App& app) { app.set_version_flag("--version", PYOKO_VERSION); }

// -1 when the program is to go on, else the status to end it with.
inline int parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& request) {
        return app.exit(request);
    } catch (const CLI::CallForVersion& request) {
        return app.exit(request);
    } catch (const CLI::ParseError& fault) {
        std::fprintf(stderr, "%s: %s\nRun with --help for the options.\n", app.get_name().c_str(),
                     fault.what());
        return kUsageError;
    }
    return -1;
}

// One line on stderr for a problem found after parsing, with the usage
// status.
inline int refuse(const CLI::App& app, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), problem.c_str());
    return kUsageError;
}

}  // namespace cli
