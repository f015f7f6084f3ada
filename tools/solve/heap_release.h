// The search's memory bound counts the tables it holds; freed tables must
// then leave the process, not stay in the allocator's heap.
#pragma once

namespace solve {

// Makes every large block the allocator hands out come from, and go back
// to, the system, so that what the process holds follows what the search
// holds. Process-wide; harmless to call more than once.
void releaseFreedTablesToTheSystem();

}  // namespace solve
