// Controls of the headless backend, for tests and tools: scripted keys, a
// virtual clock and a record of what the game drew and played. It also keeps
// platform/session.h's offstage runs and the actions fixed per pass (which
// the editor's watched clear uses); its clock is the game clock already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/held_keys.h"
#include "platform/http.h"

namespace headless {

using platform::HeldKey;
using enum platform::HeldKey;

inline constexpr std::int64_t kDefaultClockStart = 10000000;

struct DrawnText {
    int x;
    int y;
    int fontSize;
    std::string text;
};

struct DrawnImage {
    int x;
    int y;
    int handle;
    bool ghost = false;  // drawn half transparent, by drawImageAsGhost()
};

// Which record list a draw call went to, for putting the two lists back into
// the order the game made the calls.
enum class DrawKind { Text, Image };

// Back to the state of a fresh process: no presents, no waits, nothing
// recorded, the clock at `clockStart`. Loaded images stay valid, as the game
// keeps their handles for the life of the process.
void reset(std::int64_t clockStart = kDefaultClockStart);

// The actions reported as held from now on: a mask of Action, usually made
// of HeldKey sets.
void setHeldKeys(int keys);

// The clock reads platform::virtualClockMs({start, presents, waited}).
std::int64_t presentCount();
std::int64_t waitedMs();
void setClock(std::int64_t presents, std::int64_t waited);

// Makes initialise() fail, as when no display can be opened.
void setInitialiseFails(bool fails);

// Drawing records cost time on long runs; sounds are always recorded.
void setRecordDrawing(bool record);

const std::vector<std::string>& soundsPlayed();
const std::vector<DrawnText>& textsDrawn();
const std::vector<DrawnImage>& imagesDrawn();
// One entry per recorded draw call, in call order: the n-th Text entry is
// textsDrawn()[n], the n-th Image entry imagesDrawn()[n].
const std::vector<DrawKind>& drawOrder();
void clearRecords();

// Rectangles filled, in call order (not in drawOrder(), which the game's
// own draw calls make up).
struct DrawnRectangle {
    int x;
    int y;
    int width;
    int height;
    platform::Colour colour;
    int alpha;
};
const std::vector<DrawnRectangle>& rectanglesDrawn();

// The stage editor's input (platform::beginEditing()). The pointer and the
// keys held stay as set; presses, wheel turns, typed text and a closed
// window are taken by the next processMessages() and last that one pass.
void setMouse(int x, int y, int buttons = 0);
void setMouseOffPicture();
void turnWheel(int up, int right = 0);
void pressEditorKeys(int keys);  // a mask of EditorAction, usually EditorKey sets
void pressMenuKeys(int keys);    // a mask of MenuKey
void holdEditorKeys(int keys);
void pressPaletteKey(int key);  // 1 to 10
void typeText(const std::string& text);
// The window's close button: EditClose while editing, else the end of the
// loop, as in a real window.
void closeWindow();
bool editing();

// The address platform::pageAddress() gives (empty until set), and every
// link given to platform::shareLink(), oldest first.
void setPageAddress(const std::string& address);
const std::vector<std::string>& linksShared();

// From now on, reading the file at `path` gives `contents`, whatever the
// folder holds; until stopServingFiles().
void serveFile(const std::string& path, std::string contents);
void stopServingFiles();

// The pyoko-solve that platform::startSolver() runs; without one, the one
// beside the running program.
void setSolverProgram(std::string path);

// The network, scripted: every request the game starts stays under way
// until the test answers it, by its place among those started (from 0).
const std::vector<platform::HttpRequest>& httpRequestsStarted();
void answerHttpRequest(std::size_t index, int status, std::string body);
void failHttpRequest(std::size_t index, std::string error);

// The file an image handle was loaded from, or empty for an invalid handle.
std::string imageFile(int handle);

}  // namespace headless
