// The stage editor: a stage drawn with the mouse at play scale, played from
// its start or from any column with the real game's frame, and saved as the
// stage file the game reads. Game code over the platform seam alone, so the
// desktop and the web page run the same editor; one pass of runEditorPass()
// per frame, as the game's loop runs runLoopPass().
#pragma once

#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/history.h"
#include "game/game.h"
#include "platform/platform.h"
#include "script/playback.h"

enum class EditorMode {
    Editing,
    Playing,      // the stage in the game's own frame, until Backspace or a clear
    Naming,       // typing the title and author
    Asking,       // whether to save before closing
    Telling,      // a message that waits to be read (a save that failed)
    Overwriting,  // whether to save over a file changed by someone else
    SavingAs,     // typing the path to save under
    Restoring,    // whether to take back work kept when the editor was ended
    Sharing,      // the stage's link, shown until read
};

enum class Tool { Pen, Rectangle };

// What a held button is doing since it went down.
enum class Drag { None, Paint, Rectangle, Pan, Palette };

struct Stroke {
    Drag drag = Drag::None;
    int button = 0;      // MouseLeft or MouseRight
    int fromColumn = 0;  // the cell the button went down on (stage column, row)
    int fromRow = 0;
    int lastColumn = 0;  // the cell painted last
    int lastRow = 0;
    int panFromX = 0;  // the pointer's x and the scroll as a pan began
    int panFromScroll = 0;
};

struct NameEntry {
    int field = 0;  // 0 the title, 1 the author
    std::string title;
    std::string author;
    bool saveAfter = false;  // offered by a first save, which follows
};

// A run the editor started, and how the last one ended.
struct TestRun {
    bool practice = false;
    int startColumn = 0;
    bool finished = false;  // a run has ended since the editor started
    bool cleared = false;
    float seconds = 0.0f;
    int deaths = 0;
    bool demo = false;  // the keys come from the clear check's script
    script::Playback playback;
};

enum class CheckState {
    None,
    Running,
    Cleared,
    NotCleared,
    Failed,  // the solver could not run or said nothing to go by
};

// The clear check: pyoko-solve's search of the stage as it was when the
// check started, and its answer, which holds while the stage stays so.
struct ClearCheck {
    CheckState state = CheckState::None;
    StageMap map{};  // the stage checked
    int frame = 0;   // while running, the frame searched
    int column = 0;  // the furthest stage column reached
    // Cleared: the fastest clear's play frames, its time as the stage clock
    // shows it and its deaths. Not cleared: the frames searched within, what
    // stopped the search (frames, time or nostates) and whether every state
    // was tried, which makes the answer a proof.
    int frames = 0;
    std::string seconds;
    int deaths = 0;
    // Cleared: no clear can take fewer play frames than this, and whether
    // that makes the clear found the fastest there is.
    int lowerBound = 0;
    bool proven = false;
    std::string stop;
    bool searchedAll = false;
    std::string script;  // the clear as a pyoko-sim script from program start
    platform::SolverOutput output;
};

struct Editor {
    Document document;
    History history;
    EditorMode mode = EditorMode::Editing;
    int scroll = 0;  // the stage x at the view's left edge
    int chosen = 0;  // the palette entry the left button paints
    Tool tool = Tool::Pen;
    Stroke stroke;
    int buttonsBefore = 0;  // held in the previous pass
    NameEntry naming;
    bool namesOffered = false;
    TestRun run;
    ClearCheck check;
    // Given to pyoko-solve after the stage: its bounds (--max-frames, --beam,
    // --max-seconds), none by default.
    std::vector<std::string> checkOptions;
    // The clearing script this editor last wrote beside the file, so that a
    // save without a proof does not leave it claiming one.
    bool proofScriptWritten = false;
    // The stage as the file had it, for which a proof line read with it holds.
    StageMap openedMap{};
    // What Telling shows until it is read, and whether it offers Save as
    // (after a failed save).
    std::string message[3];
    bool offerSaveAs = false;
    // Save as: the path being typed, and the file the document was before,
    // for a save as that fails or is called off.
    std::string typedPath;
    bool savingAs = false;
    Document beforeSaveAs;
    bool proofWrittenBeforeSaveAs = false;
    // The stage kept from an editor ended from outside, while Restoring.
    std::string recovered;
    // Close once the save under way has succeeded (Y when closing).
    bool closeAfterSave = false;
    // The page address a link to the stage starts with where the platform
    // has none of its own (the desktop): `pyoko --share-address`.
    std::string shareAddress;
    // What Sharing shows: the link and whether the clipboard took it.
    std::string sharedLink;
    platform::Shared shared = platform::Shared::Copied;
    // A line shown for a few seconds from noteAt (a clock reading).
    std::string note;
    int noteAt = 0;
    bool finished = false;  // the editor is to close
};

Editor makeEditor(Document document, std::string shareAddress = {});

// One pass: present, messages, clear, then the editor's input and picture,
// or a frame of test play. False once the editor has closed or the window
// is gone.
bool runEditorPass(Editor& editor, Game& game);

// Starts the platform and the player, runs the editor until it closes and
// shuts the platform down. -1 when the platform cannot start, else 0.
int runEditor(Document document, std::string shareAddress = {});
