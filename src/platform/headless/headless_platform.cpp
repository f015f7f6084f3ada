// A platform with no window, no audio and no real time, for tests and tools.
#include <filesystem>
#include <system_error>

#include "platform/asset_path.h"
#include "platform/clock_arithmetic.h"
#include "platform/headless/headless.h"
#include "platform/headless/pass_input.h"
#include "platform/platform.h"
#include "platform/session.h"

namespace {

// Answers the platform calls from one shared state: drawing and sounds are appended to lists, and
// time is worked out from counters that present() and waitMs() raise, with no real waiting. Each
// pass begins in processMessages(), which takes the scripted input and, once actions are fixed per
// pass, settles what actionsHeld() reports until the next one. Between goOffstage() and
// comeBackOnstage() a second clock and a separate set of actions are used and nothing is recorded,
// so the onstage clock and records carry on afterwards where they stopped.
struct HeadlessState {
    platform::VirtualClock clock{headless::kDefaultClockStart, 0, 0};
    int heldKeys = 0;
    int fontSize = 16;
    bool initialiseFails = false;
    bool recordDrawing = true;
    // Once set it stays set until reset(), so every later onstage processMessages() returns -1
    // too.
    bool quitRequested = false;
    // An image handle is an index into this list, which only ever grows.
    std::vector<std::string> imageFiles;
    std::vector<std::string> sounds;
    std::vector<headless::DrawnText> texts;
    std::vector<headless::DrawnImage> images;
    std::vector<headless::DrawKind> drawOrder;
    std::vector<headless::DrawnRectangle> rectangles;
    // A run played offstage (platform/session.h) and its own clock.
    bool offstage = false;
    platform::VirtualClock offstageClock;
    int offstageActions = 0;
    // Actions fixed per pass (platform/session.h), once asked for.
    bool actionsFixed = false;
    platform::PassActions source = platform::PassActions::Live;
    // Kept until replaced, so a pass for which nothing new is set repeats the last actions given.
    int nextActions = 0;
    int passActions = 0;
    long passes = 0;
};

HeadlessState state;

}  // namespace

namespace headless {

void reset(std::int64_t clockStart) {
    // Images live as long as the process, as the handles the game keeps do.
    std::vector<std::string> imageFiles = std::move(state.imageFiles);
    // Puts every field back to its default, which is why the image list is moved out first.
    state = HeadlessState{};
    state.clock.start = clockStart;
    state.imageFiles = std::move(imageFiles);
    // The editor's input, the links and the network keep their state outside this one; without
    // these calls they would carry over into the next test.
    detail::resetEditorInput();
    detail::resetLinks();
    detail::resetHttp();
}

void setHeldKeys(int keys) { state.heldKeys = keys; }
std::int64_t presentCount() { return state.clock.presents; }
std::int64_t waitedMs() { return state.clock.waited; }

// Sets the onstage clock only, and leaves its start as it was.
void setClock(std::int64_t presents, std::int64_t waited) {
    state.clock.presents = presents;
    state.clock.waited = waited;
}

void setInitialiseFails(bool fails) { state.initialiseFails = fails; }
void setRecordDrawing(bool record) { state.recordDrawing = record; }
const std::vector<std::string>& soundsPlayed() { return state.sounds; }
const std::vector<DrawnText>& textsDrawn() { return state.texts; }
const std::vector<DrawnImage>& imagesDrawn() { return state.images; }
const std::vector<DrawKind>& drawOrder() { return state.drawOrder; }
const std::vector<DrawnRectangle>& rectanglesDrawn() { return state.rectangles; }

void clearRecords() {
    state.sounds.clear();
    state.texts.clear();
    state.images.clear();
    state.drawOrder.clear();
    state.rectangles.clear();
}

std::string imageFile(int handle) {
    if (handle < 0 || handle >= static_cast<int>(state.imageFiles.size())) return {};
    return state.imageFiles[handle];
}

}  // namespace headless

namespace platform {

int initialise() { return state.initialiseFails ? -1 : 0; }

int present() {
    (state.offstage ? state.offstageClock : state.clock).presents += 1;
    return 0;
}

int processMessages() {
    // An offstage run's passes take none of the player's.
    if (state.offstage) return 0;
    // After a quit the test's input is no longer taken. Ending here, before the pass is counted,
    // keeps passesStarted() to passes that really ran.
    if (!state.quitRequested && !headless::detail::takeNextPassInput()) state.quitRequested = true;
    if (state.quitRequested) return -1;
    ++state.passes;
    if (state.actionsFixed) {
        // Given actions replace the held keys except for Quit, which still gets through from them.
        // As the choice is made once here, a setHeldKeys() call in the middle of a pass shows only
        // in the next.
        state.passActions = state.source == PassActions::Given
                                ? state.nextActions | (state.heldKeys & Quit)
                                : state.heldKeys;
    }
    return 0;
}
int clearDrawTarget() { return 0; }
int actionsHeld() {
    if (state.offstage) return state.offstageActions;
    return state.actionsFixed ? state.passActions : state.heldKeys;
}

// The headless clock is the game clock already; only its start is set.
void useGameClock(std::int64_t start) { state.clock.start = start; }

// Unlike useGameClock(), this also sets the presents and drops the time waited so far.
void setGameClock(std::int64_t start, std::int64_t presents) { state.clock = {start, presents, 0}; }

// Stays in force until reset(). Until the next processMessages() settles a pass, actionsHeld()
// gives the previous value of passActions, 0 at first.
void fixActionsPerPass(PassActions source) {
    state.actionsFixed = true;
    state.source = source;
}

void setNextPassActions(int actions) { state.nextActions = actions; }
long passesStarted() { return state.passes; }
int passActions() { return state.passActions; }

int clockMs() { return virtualClockMs(state.offstage ? state.offstageClock : state.clock); }

void waitMs(int ms) { (state.offstage ? state.offstageClock : state.clock).waited += ms; }

// An image "loads" when one of its candidate files is not empty; pixels are
// never decoded, so the handle only names the file.
int loadImage(const char* fileName) {
    for (const std::string& path : assetCandidates(fileName)) {
        std::error_code error;
        // With an error_code a missing file does not throw, but file_size() then returns the
        // largest value rather than 0, so the error has to be tested as well.
        if (std::filesystem::file_size(path, error) == 0 || error) continue;
        // The name asked for is kept, not the candidate path that was found. Loading the same name
        // twice gives two handles.
        state.imageFiles.push_back(fileName);
        return static_cast<int>(state.imageFiles.size()) - 1;
    }
    return -1;
}

namespace {

void recordImage(int x, int y, int handle, bool ghost) {
    // A handle of -1 from a failed loadImage() is dropped here, so each recorded image has a file
    // name that imageFile() can give.
    if (handle < 0 || handle >= static_cast<int>(state.imageFiles.size())) return;
    // The image and its drawOrder entry are added together or not at all; otherwise the n-th Image
    // entry would no longer match the n-th image.
    if (state.recordDrawing && !state.offstage) {
        state.images.push_back({x, y, handle, ghost});
        state.drawOrder.push_back(headless::DrawKind::Image);
    }
}

}  // namespace

void drawImage(int x, int y, int handle) { recordImage(x, y, handle, false); }
void drawImageAsGhost(int x, int y, int handle) { recordImage(x, y, handle, true); }

void fillRectangle(int x, int y, int width, int height, Colour colour, int alpha) {
    if (state.recordDrawing && !state.offstage) {
        state.rectangles.push_back({x, y, width, height, colour, alpha});
    }
}

void setFontSize(int size) {
    // An offstage run's sizes are ignored, so text drawn after coming back keeps the size set
    // onstage.
    if (!state.offstage) state.fontSize = size;
}

void drawText(int x, int y, const char* text, Colour /*colour*/) {
    if (state.recordDrawing && !state.offstage) {
        // The text is copied, so the caller may reuse its buffer, and the size is the one in force
        // at this call.
        state.texts.push_back({x, y, state.fontSize, text});
        state.drawOrder.push_back(headless::DrawKind::Text);
    }
}

void playSoundFile(const char* fileName) {
    if (!state.offstage) state.sounds.push_back(fileName);
}

// Each run starts with no presents, no waits and no actions held, so nothing is left over from an
// earlier one.
void goOffstage(std::int64_t start) {
    state.offstage = true;
    state.offstageClock = {start, 0, 0};
    state.offstageActions = 0;
}

void setOffstageActions(int actions) { state.offstageActions = actions; }
void comeBackOnstage() { state.offstage = false; }

void shutdown() { stopSolver(); }

}  // namespace platform
