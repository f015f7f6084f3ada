// pyoko-solve --report lines: the search told as it goes, one fact a line on
// standard output, for a program (the stage editor's clear check) to read
// while it runs:
//
//   progress FRAME COLUMN          a few times a second: the frame searched,
//                                  the furthest stage column reached so far
//   cleared FRAMES SECONDS DEATHS  the clear found and checked by replay
//   script LINE                    each line of its pyoko-sim script
//   noclear FRAMES COLUMN STOP SEARCHED
//                                  no clear within FRAMES frames; COLUMN the
//                                  furthest reached; STOP what ended it:
//                                  frames (--max-frames), time (--max-seconds)
//                                  or nostates (no state left to go on
//                                  from); SEARCHED all when every state was
//                                  tried (a proof), beam when some were left
//                                  out
//   error TEXT                     the replay disagreed with the search
#pragma once

#include "solve/solver.h"

namespace solve {

// Searches, replays a clear, prints the lines above; the exit status: 0
// cleared, 1 not, 3 when the replay disagrees.
int solveAndReport(SolveOptions options);

}  // namespace solve
