// A game that ends by itself says why on stderr: a player whose window just
// vanished, or whoever reads a log afterwards, is owed one line. Escape is the
// player's own doing and goes unremarked.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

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

// A hang-up (the terminal closed, a service manager's reload) ends the game
// as SIGTERM does, through the window's quit request, so that it says why
// and the editor keeps unsaved work.
volatile std::sig_atomic_t hangUpArrived = 0;

void onHangUp(int /*signal*/) { hangUpArrived = 1; }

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
    struct sigaction hangUp {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_DFL) {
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
