// The signals every program of the game meets the same way, set up first
// thing in main(): a write past `ulimit -f` fails with EFBIG like any other
// (the temporary file removed, the old file kept) instead of killing the
// program unheard, and a program ended by SIGHUP or SIGTERM says so in a
// line on stderr before it ends as the signal would. SIGINT is the user's
// own Ctrl+C and goes unremarked.
#pragma once

namespace platform::posix {

// `program` names the lines, and must outlive the program (a literal).
void prepareProgramSignals(const char* program);

// True for the handler prepareProgramSignals() installed: the game's
// backend hands SIGTERM back to its window library, which ends the game by
// its own quit request.
bool isProgramSignalHandler(int signal);

}  // namespace platform::posix
