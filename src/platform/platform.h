// The game's only window on the machine: one free function per operation the
// game relies on. Two backends implement it at link time: `sdl` for the real
// game (and, with src/platform/web, the browser page) and `headless` for tests
// and tools. Game code includes nothing else that touches the operating
// system. Only what the game tests is returned: initialise() and the loop's
// three conditions (present, processMessages, clearDrawTarget), an image's
// handle and the clock; the rest cannot fail in a way the game would act on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// What the player asks of the game, each read only where the game acts on
// it: the loop reads Quit, Start and Back; the title page Back, ChooseLeft
// and ChooseRight; the player's motion RunLeft, RunRight and Jump. A key or
// button may stand for several (Space both starts and jumps, the arrows both
// choose and run) and two inputs for different sets (keypad 4 runs without
// choosing, a pad's Start starts without jumping), which is why they are
// apart. held_keys.h names the sets the keys and buttons stand for.
enum Action : int {
    Quit = 1 << 0,
    Start = 1 << 1,
    Back = 1 << 2,
    ChooseLeft = 1 << 3,
    ChooseRight = 1 << 4,
    RunLeft = 1 << 5,
    RunRight = 1 << 6,
    Jump = 1 << 7,
};

inline constexpr int kAllActions = (1 << 8) - 1;

// 0xRRGGBB.
using Colour = std::uint32_t;

constexpr Colour colour(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xff) << 16 | (green & 0xff) << 8 | (blue & 0xff));
}

// 0 on success, -1 on failure (no display, another instance running, ...).
// Drawing goes to an off-screen back buffer from then on.
int initialise();
// Shows the back buffer and paces the loop at 60 Hz; non-zero once the
// window is gone. Presenting twice without drawing shows the same picture.
int present();
// Handles pending window events; -1 from the moment a quit was requested.
// While the window is inactive it does not return until it is active again
// or closed.
int processMessages();
// Fills the back buffer with black; non-zero when there is none.
int clearDrawTarget();
// The actions held, as a mask of Action: the keyboard and the first game
// controller together, or whatever platform/session.h has fixed for the pass.
int actionsHeld();
// Milliseconds since the operating system started, masked to 31 bits
// (platform/clock_arithmetic.h takes differences of readings across the wrap).
int clockMs();
// Returns after `ms` milliseconds; nothing is presented meanwhile.
void waitMs(int ms);
// An image handle, or -1 when the file is missing or unreadable. The name is
// relative to the working directory (then the installed data folder).
int loadImage(const char* fileName);
// Draws at the image's own size, clipped to the screen, alpha blended, with
// exact black left out of images without alpha; handle -1 draws nothing.
void drawImage(int x, int y, int handle);
// As drawImage(), but half transparent: the ghost of a run raced against,
// seen through.
void drawImageAsGhost(int x, int y, int handle);
// The character height in pixels of later text (16 until set).
void setFontSize(int size);
// UTF-8 text with the top-left corner of its first character cell at (x, y).
void drawText(int x, int y, const char* text, Colour colour);
// One sound slot: stops and frees the previous sound, then plays this file
// once in the background. A missing or undecodable file leaves silence.
void playSoundFile(const char* fileName);

// A rectangle filled with `colour`, blended over what is there by `alpha`
// (0 leaves it, 255 covers it), clipped to the screen. For the stage
// editor's marks and panels; the game draws images and text only.
void fillRectangle(int x, int y, int width, int height, Colour colour, int alpha);

// The stage editor's input, which the game never reads. The editor asks for
// it once with beginEditing(); from then on the pointer shows over the
// picture (full screen too), text typed is gathered, and closing the window
// is the editor's EditClose action, for it to ask about unsaved work,
// rather than the end of the loop. A quit asked of the program as a whole
// (a signal, the desktop session ending) still ends it.
void beginEditing();

enum MouseButton : int {
    MouseLeft = 1 << 0,
    MouseRight = 1 << 1,
    MouseMiddle = 1 << 2,
};

struct Mouse {
    // The pointer in the picture's pixels, as the picture is scaled into the
    // window; outside 0-639 and 0-479 while it is off the picture but still
    // over the window (a black bar) or held down and dragged beyond.
    int x = -1;
    int y = -1;
    bool overPicture = false;
    // Buttons held, as a mask of MouseButton; a click shorter than a pass
    // reads as held for that pass.
    int buttons = 0;
    // Wheel notches turned since the last processMessages(): up (away from
    // the user) and right are positive.
    int wheelUp = 0;
    int wheelRight = 0;
};
Mouse mouse();

// What the editor's keys stand for; editor_keys.h names the sets each key
// stands for. Most are commands, counted as pressed (and pressed again as a
// held key repeats); the scroll keys and the modifiers are read as held.
enum EditorAction : int {
    EditUndo = 1 << 0,
    EditRedo = 1 << 1,
    EditSave = 1 << 2,
    EditPlay = 1 << 3,      // play the stage from its start
    EditPractice = 1 << 4,  // play from the column under the pointer
    EditConfirm = 1 << 5,   // end a name being typed, answer yes
    EditClose = 1 << 6,     // leave the editor (asking about unsaved work)
    EditCancel = 1 << 7,    // leave a question or a name unanswered
    EditYes = 1 << 8,
    EditNo = 1 << 9,
    EditErase = 1 << 10,  // the letter before the text cursor
    EditName = 1 << 11,   // type the stage's title and author
    EditTool = 1 << 12,   // between the pen and the rectangle
    EditNextTile = 1 << 13,
    EditPreviousTile = 1 << 14,
    EditToStart = 1 << 15,  // scroll to the stage's left end
    EditToEnd = 1 << 16,    // and to its right end
    EditCheck = 1 << 17,    // start or stop the clear check
    EditDemo = 1 << 18,     // watch the clear it found

    EditShare = 1 << 19,  // the stage as a link to pass on
    // Held.
    EditScrollLeft = 1 << 20,
    EditScrollRight = 1 << 21,
    EditPan = 1 << 22,        // the left button drags the stage along
    EditRectangle = 1 << 23,  // the left and right buttons draw rectangles

    EditSaveAs = 1 << 24,  // save under a name typed in
};

struct EditorInput {
    // EditorAction commands pressed since the last processMessages().
    int pressed = 0;
    // EditorAction keys held now.
    int held = 0;
    // 1 to 10 when a number key (1 to 9, 0) was pressed since the last
    // processMessages(), else 0: the palette's first ten places.
    int paletteKey = 0;
    // UTF-8 text typed since the last processMessages(), NUL-terminated;
    // the same storage until the next processMessages().
    const char* typed = "";
};
EditorInput editorInput();

// Keys for choosing from a list (the exchange's stages), apart from the
// game's actions so that no recording ever holds them: the arrows Up and
// Down, Enter and Escape, each counted as pressed since the last
// processMessages() (a held arrow's repeats too).
enum MenuKey : int {
    MenuUp = 1 << 0,
    MenuDown = 1 << 1,
    MenuEnter = 1 << 2,
    MenuEscape = 1 << 3,
};
int menuKeysPressed();

// Files the player names: stage files and scripts are read a piece at a
// time, so that no file, pipe or device makes a reader hold more than it
// asks for; a recording is written beside its name and takes the name only
// once published, so that nothing there changes before play has started.
// Failures are errno values, for std::strerror().

// A handle for reading the file at `path`, or -1 with `error` set (EISDIR
// for a folder).
int openFileToRead(const char* path, int& error);
// The size of a regular file in bytes; -1 for a pipe, a device or anything
// else whose size says nothing of what reading it gives.
std::int64_t fileSize(int handle);
// Up to `size` more bytes into `buffer`: how many, 0 at the end, or -1 with
// `error` set.
long readFile(int handle, char* buffer, long size, int& error);
void closeFileToRead(int handle);

// A file on its way to `path`, created in the same folder and written there
// while `path` stays as it was. A handle, or -1 with `error` set: EISDIR when
// `path` is a folder, EEXIST when something is there and `replace` is false.
// A device such as /dev/null, which no file can replace, is written in place
// (only with `replace`).
int createRecordingFile(const char* path, bool replace, int& error);
// Writes `size` bytes at `offset`: 0, or the errno of the failure.
int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset);
// Gives the file its name in one step, replacing what is there only when
// `replace` was asked for (EEXIST if something has appeared meanwhile).
// Later writes go on in the same file. 0, or the errno of the failure.
int publishRecordingFile(int handle);
// Closes the file; one never published is removed, leaving `path` as it was.
// 0, or the errno of the close.
int closeRecordingFile(int handle);

// Writes `size` bytes of `data` as the whole of the file at `path`, all or
// nothing: they go to a new file in the same folder, which takes the name
// only once it is complete and on the disk, so that a failure at any step
// leaves whatever was at `path` as it was. A link at `path` is followed and
// its target replaced. 0, or the errno of the step that failed (EISDIR when
// `path` is a folder).
int writeWholeFile(const char* path, const char* data, std::size_t size);

// Removes the file at `path` (not a folder): 0, or the errno of the failure
// (ENOENT when there is none).
int removeFile(const char* path);

// pyoko-solve, run beside the game so that a long search never holds up a
// frame: a separate process on the desktop, a web worker in the browser. One
// at a time.
struct SolverOutput {
    std::vector<std::string> lines;  // whole lines it wrote to standard output since the
                                     // last read, without their newline
    bool ended = false;              // it has ended and every line has been read
    int status = 0;                  // its exit status once ended; -1 if it could not run
                                     // or was stopped
};
// `arguments` are pyoko-solve's command-line arguments, without the program
// name. The backend adds the memory bound it can afford (`--max-memory MIB`)
// when the game gives none. False, with one line on stderr, if it could not
// start or one is already running.
bool startSolver(const std::vector<std::string>& arguments);
// Never blocks: appends what arrived since the last call.
void readSolverOutput(SolverOutput& output);
// Ends a running solver (nothing if none); safe to call at any time, and at
// exit.
void stopSolver();

// Stage links (stage/stage_link.h): a page may be opened with one, and the
// stage editor's share gives one.

// The address the game was opened at, "#..." part and all: in a browser the
// page's; empty where there is none (the desktop, the headless backend
// unless a test sets one).
const char* pageAddress();

enum class Shared {
    Copied,   // on the clipboard
    Refused,  // the clipboard would not take it
    Asked,    // the clipboard was asked; a browser's page shows its answer
};
// Offers `link` to the player to pass on: copied to the clipboard where the
// platform allows it, and in a browser also shown on the page, selectable.
Shared shareLink(const char* link);

// Releases everything and restores the display.
void shutdown();

}  // namespace platform
