// What only the page has: its kept folder, its pace, and what it says to and
// asks of the page around the picture (web/index.html, which names each
// `Module.` property used here). The page's backend (src/platform/web)
// alone implements these; the desktop's entry point never calls them.
#pragma once

#include <string>

namespace platform::page {

// A page forgets its files when it closes, so the files the player saves in
// the page's kept folder are kept in the browser's storage too (its
// localStorage, byte for byte) and put back at the next start.
inline constexpr const char* kKeptFolder = "/kept";

// Makes the kept folder and puts back the files the browser keeps, before
// anything reads them.
void restoreKeptFiles();

// The browser calls `pass` once per animation frame it grants, from now
// until stopPasses(); the page's clock in milliseconds paces them.
void runPassesOnAnimationFrames(void (*pass)());
void stopPasses();
double nowMs();

// A note beside the picture: `kind` "shared" or "edit", which the page
// words, or "fault" with the words in `text`.
void notePage(const char* kind, const std::string& text);
// The page's picture is up (it notes the time since navigation); the game
// or the editor has ended.
void tellFirstPicture();
void tellGameEnded();
void tellEditorClosed();

// A ghost's script the player chose in the page, taken once: false while
// there is none.
bool takeGhostScript(std::string& text);
// How the ghost chosen went, as the page shows it.
void tellGhost(const std::string& said);

// The browser reckons the SHA-256 of a shared stage's link text (only on a
// secure page: https, or this machine). False until known; then `sha256`
// holds 64 lowercase hex digits, or is empty where it cannot be reckoned.
void reckonSharedStageSha256(const std::string& linkText);
bool sharedStageSha256(std::string& sha256);

// A stage of a stage exchange is played: its runs are recorded, and the
// page asks for the recording (to send it to the exchange) and gets it
// after the next pass, never waiting on the game.
bool exchangeStagePlayed();
bool recordingWanted();
void giveRecording(const std::string& text);

}  // namespace platform::page
