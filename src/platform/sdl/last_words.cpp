// A game that ends by itself says why on stderr: a player whose window just
// vanished, or whoever reads a log afterwards, is owed one line. Escape is the
// player's own doing and goes unremarked.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/program_signals.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Only what is safe in a signal handler: write(2) and a string built by hand.
void sayFatalSignal(int signal) {
    char line[64] = "pyoko: stopped by signal ";
    size_t length = std::strlen(line);
    char digits[8];
    int count = 0;
    for (int rest = signal; rest > 0 && count < 8; rest /= 10) {
        digits[count++] = static_cast<char>('0' + rest % 10);
    }
    while (count > 0 && length < sizeof line - 3) line[length++] = digits[--count];
    line[length++] = '\n';
    ssize_t written = write(STDERR_FILENO, line, length);
    (void)written;
}

volatile std::sig_atomic_t hangUpArrived = 0;

// SDL turns SIGTERM, not SIGHUP, into its quit request: a hang-up is passed
// on as one, so that the game and the editor end as they do for SIGTERM.
// Before SDL has its handler, or after, it ends the game as it would have.
void onHangUp(int signal) {
    hangUpArrived = 1;
    struct sigaction terminate {};
    const bool windowListens = sigaction(SIGTERM, nullptr, &terminate) == 0 &&
                               terminate.sa_handler != SIG_DFL && terminate.sa_handler != SIG_IGN &&
                               !posix::isProgramSignalHandler(SIGTERM);
    if (windowListens) {
        std::raise(SIGTERM);
        return;
    }
    constexpr char kLine[] = "pyoko: ended by SIGHUP (the terminal or session closed)\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onFatalSignal(int signal) {
    sayFatalSignal(signal);
    std::signal(signal, SIG_DFL);  // and end as the signal would have ended it
    std::raise(signal);
}

}  // namespace

void prepareLastWords() {
    for (int signal : kFatalSignals) {
        struct sigaction current {};
        // A sanitizer's or debugger's handler, already there, tells more.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(signal, onFatalSignal);
        }
    }
    // SDL installs its quit request for SIGTERM only where no handler is.
    if (posix::isProgramSignalHandler(SIGTERM)) std::signal(SIGTERM, SIG_DFL);
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 &&
        (hangUp.sa_handler == SIG_DFL || posix::isProgramSignalHandler(SIGHUP))) {
        std::signal(SIGHUP, onHangUp);
    }
    // A write to a closed pipe or socket (the X server gone, a recording's
    // reader gone) then fails with a reason instead of ending the game unheard.
    struct sigaction pipe {};
    if (sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
}

bool hungUp() { return hangUpArrived != 0; }

void sayWhyEnding(const char* reason) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "pyoko: %s; quitting\n", reason);
}

}  // namespace platform::sdl
