// Where the game's image and sound files are found. Both backends share it so
// the headless runs resolve files exactly as the real game does.
#pragma once

#include <string>

namespace platform {

// The first existing regular file named `fileName` in: the working
// directory, the installed data folder (<exe dir>/../share/pyoko), and the
// build tree's copy (<exe dir>/assets). Empty when there is none. Only plain
// file names are looked up, so a name can never reach outside these folders.
std::string findAsset(const char* fileName);

}  // namespace platform
