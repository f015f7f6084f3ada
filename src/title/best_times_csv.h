// The best-times table as the tools print it after a run, one
// `stage,rank,seconds,deaths` line per rank: pyoko-sim prints it after a
// script, the game after a demo or a recorded session, so the two can be
// compared line for line.
#pragma once

#include <cstdio>

#include "title/best_times.h"

void printBestTimes(std::FILE* out, const BestTimes& best);
