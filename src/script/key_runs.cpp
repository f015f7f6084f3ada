/*
 * Folds consecutive passes with equal keys into one counted line, and splits a longer run at
 * kMaxStepPasses because the script parser refuses a larger count.
 */
#include "script/key_runs.h"

#include "script/script.h"

namespace script {

void addPass(KeyRuns& runs, int keys, std::string& lines) {
    if (runs.passes > 0 && (keys != runs.keys || runs.passes == kMaxStepPasses)) {
        closeRun(runs, lines);
    }
    runs.keys = keys;
    runs.passes += 1;
}

std::string openRunLine(const KeyRuns& runs) {
    if (runs.passes == 0) return {};
    return std::to_string(runs.passes) + ' ' + keysToLetters(runs.keys) + '\n';
}

void closeRun(KeyRuns& runs, std::string& lines) {
    lines += openRunLine(runs);
    runs.passes = 0;
}

}  // namespace script
