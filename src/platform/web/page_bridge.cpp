// The page's side of platform/page.h: each `Module.` property named here is
// one web/index.html sets or reads.
#include <emscripten.h>

#include <string>

#include "platform/page.h"

namespace platform::page {
namespace {

// NOLINTBEGIN: the page's script, as emscripten takes it.
EM_JS(void, notePageScript, (const char* kind, const char* text), {
    if (Module.onPageNote) Module.onPageNote(UTF8ToString(kind), UTF8ToString(text));
});
// The time is stored whether or not the page set a handler, and before that handler runs:
// openAudioWhenDue() holds the sound back while firstPictureMs is null.
EM_JS(void, tellFirstPictureScript, (), {
    Module.firstPictureMs = performance.now();
    if (Module.onFirstPicture) Module.onFirstPicture();
});
EM_JS(void, tellGameEndedScript, (), {
    if (Module.onGameEnd) Module.onGameEnd();
});
EM_JS(void, tellEditorClosedScript, (), {
    if (Module.onEditorClosed) Module.onEditorClosed();
});
// -1 means no script is waiting, which keeps an empty array, of length 0, apart from none at all.
EM_JS(int, ghostScriptBytes, (), { return Module.ghostScript ? Module.ghostScript.length : -1; });
// The buffer must hold as many bytes as ghostScriptBytes() just gave; no ending zero is written.
// Clearing the property hands each script over once.
EM_JS(void, copyGhostScript, (char* buffer), {
    HEAPU8.set(Module.ghostScript, buffer);
    Module.ghostScript = null;
});
EM_JS(void, tellGhostScript, (const char* said), {
    if (Module.onGhost) Module.onGhost(UTF8ToString(said));
});
// The page reckons the SHA-256 into Module.sharedStageSha256: undefined
// until known, then 64 lowercase hex digits, or "" where it cannot.
EM_JS(void, reckonSharedStageScript, (const char* text), {
    Module.sharedStageSha256 = "";
    if (Module.reckonSharedStage) Module.reckonSharedStage(UTF8ToString(text));
});
// The loose comparison takes null and undefined alike as not yet known, while "" counts as an
// answer.
EM_JS(int, sharedStageSha256Known, (), { return Module.sharedStageSha256 == null ? 0 : 1; });
// 65 bytes: 64 digits and the ending zero.
EM_JS(void, readSharedStageSha256, (char* buffer),
      { stringToUTF8(Module.sharedStageSha256, buffer, 65); });
EM_JS(int, exchangeStageScript, (), { return Module.exchangeStage ? 1 : 0; });
EM_JS(int, recordingWantedScript, (), { return Module.recordingWanted ? 1 : 0; });
// The request is cleared before the handler runs, so a new one made inside the handler is kept.
EM_JS(void, giveRecordingScript, (const char* text), {
    Module.recordingWanted = false;
    if (Module.onRecording) Module.onRecording(UTF8ToString(text));
});
// NOLINTEND

}  // namespace

// With false as the last argument the call returns at once, so whatever the passes use must
// outlive the caller's locals.
void runPassesOnAnimationFrames(void (*pass)()) {
    // 0 frames a second: the browser's animation frames set the pace.
    emscripten_set_main_loop(pass, 0, false);
}

void stopPasses() { emscripten_cancel_main_loop(); }

double nowMs() { return emscripten_get_now(); }

void notePage(const char* kind, const std::string& text) { notePageScript(kind, text.c_str()); }

void tellFirstPicture() { tellFirstPictureScript(); }

void tellGameEnded() { tellGameEndedScript(); }

void tellEditorClosed() { tellEditorClosedScript(); }

// Leaves the text alone when nothing waits. The size is asked first, as the string must have its
// full length before the page writes into it.
bool takeGhostScript(std::string& text) {
    const int bytes = ghostScriptBytes();
    if (bytes < 0) return false;
    text.assign(static_cast<std::size_t>(bytes), '\0');
    copyGhostScript(text.data());
    return true;
}

void tellGhost(const std::string& said) { tellGhostScript(said.c_str()); }

void reckonSharedStageSha256(const std::string& linkText) {
    reckonSharedStageScript(linkText.c_str());
}

// True with an empty string means the page could not reckon the sum; on false the caller's string
// is unchanged.
bool sharedStageSha256(std::string& sha256) {
    if (sharedStageSha256Known() == 0) return false;
    char digits[65] = {};
    readSharedStageSha256(digits);
    sha256 = digits;
    return true;
}

bool exchangeStagePlayed() { return exchangeStageScript() != 0; }

bool recordingWanted() { return recordingWantedScript() != 0; }

void giveRecording(const std::string& text) { giveRecordingScript(text.c_str()); }

}  // namespace platform::page
