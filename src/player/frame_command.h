// What one pass of the loop hands the rules: the actions held for the whole
// pass and the clock's reading as it starts. The loop reads both from the
// platform once; the rules read nothing else of the machine, so a recording,
// a ghost or a search can feed any pass it likes.
#pragma once

struct FrameCommand {
    int held = 0;     // a mask of platform::Action
    int clockMs = 0;  // as platform::clockMs() reads it
};
