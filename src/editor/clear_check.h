// The clear check: pyoko-solve searching the stage being edited beside the
// editor, which stays responsive and shows how far the search has come; then
// its answer, the fastest clear found or how far the chick got, which holds
// as long as the stage stays as it was checked. A save while it holds
// carries the proof: a comment line and the clearing script beside the file.
#pragma once

#include <string>
#include <vector>

#include "editor/editor.h"

void startClearCheck(Editor& editor);
// Stops a running check; its answer is then none.
void cancelClearCheck(Editor& editor);
// Takes in what the solver said since the last pass. Every pass.
void followClearCheck(Editor& editor);

// Whether the stage as it is now is the one last found clearable.
bool clearCheckHolds(const Editor& editor);

// Watches the clear found, or else the one saved beside the file while its
// proof holds: test play with the script's keys. A note when there is none.
void startClearDemo(Editor& editor, Game& game);

// The answer in words for the screen, as phrases that are each kept whole
// on one line; none when there is nothing to show.
std::vector<std::string> clearCheckPhrases(const Editor& editor);
// The phrases on one line, as a message to read elsewhere.
std::string clearCheckText(const Editor& editor);

// The clearing script's file beside the stage file at `path`: NAME.clear.txt.
std::string proofScriptPath(const std::string& path);

// What a save is to do with the proof: the proof line the file is to carry
// and, when the check holds, the clearing script to write beside it.
struct ProofPlan {
    enum Step { Keep, Remove, Write };
    Step step = Write;
    std::string line;    // the proof line's text, empty for none
    std::string script;  // with Write
};
ProofPlan planProof(const Editor& editor);
