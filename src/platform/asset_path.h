// Where the game's image and sound files are found. Both backends share it so
// the headless runs resolve files exactly as the real game does.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Every existing regular file named `fileName`, in the order a loader tries
// them: the working directory, the installed data folder (<exe
// dir>/../share/pyoko), and the build tree's copy (<exe dir>/assets). A
// loader takes the first that loads, so a broken file in the working folder
// does not hide a good installed one. Only plain file names are looked up,
// so a name can never reach outside these folders.
std::vector<std::string> assetCandidates(const char* fileName);

// Where the game looks, for messages: "the working folder or <data folder>".
std::string assetSearchDescription();

}  // namespace platform
