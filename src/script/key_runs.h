// Held keys written as they come, one `COUNT KEYS` script line per run of
// passes with the same keys, so a recorded session reads back as the script
// that replays it.
#pragma once

#include <string>

namespace script {

struct KeyRuns {
    int keys = 0;
    long passes = 0;  // passes of the open run, not yet written
};

// One more pass holding `keys`. A run that ends (other keys, or the longest
// count a line can hold) is appended to `lines`.
void addPass(KeyRuns& runs, int keys, std::string& lines);

// The line of the open run as it stands; empty when no pass is open.
std::string openRunLine(const KeyRuns& runs);

// Appends the open run, so that `lines` holds every pass added so far. A
// later pass with the same keys starts a line of its own.
void closeRun(KeyRuns& runs, std::string& lines);

}  // namespace script
