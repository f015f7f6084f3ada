#include "platform/program_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <initializer_list>

namespace platform::posix {
namespace {

const char* programName = "pyoko";

// Only what is safe in a signal handler: write(2) and a line built by hand.
void sayEndedBy(int signal) {
    const char* reason = signal == SIGHUP ? ": ended by SIGHUP (the terminal or session closed)\n"
                                          : ": ended by SIGTERM\n";
    char line[160];
    std::size_t length = 0;
    for (const char* part : {programName, reason}) {
        for (; *part != '\0' && length < sizeof line - 1; ++part) line[length++] = *part;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, length);
}

void onEndingSignal(int signal) {
    sayEndedBy(signal);
    std::signal(signal, SIG_DFL);  // and end as the signal would have ended it
    std::raise(signal);
}

}  // namespace

void prepareProgramSignals(const char* program) {
    programName = program;
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : {SIGHUP, SIGTERM}) {
        struct sigaction current {};
        // Ignored (nohup) stays ignored; a debugger's handler stays.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(signal, onEndingSignal);
        }
    }
}

bool isProgramSignalHandler(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == onEndingSignal;
}

}  // namespace platform::posix
