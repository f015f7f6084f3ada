// The stage being edited and the file it came from. The file is kept line
// by line, so that saving rewrites only what changed: comments, blank lines,
// line ends and a byte-order mark come back as they were, and a file saved
// without a change is the same file, byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/stage_credit.h"  // the title's and author's comment lines
#include "stage/stage_map.h"

// The line a passed clear check is written in, the clearing script's file
// beside the stage file named there.
inline constexpr std::string_view kProofComment = "clear check:";

struct FileLine {
    int row = -1;      // 0 to 14 for a row of tiles, -1 for a comment or a blank line
    std::string text;  // without its end; a row's letters are written anew on saving
    std::string end;   // "\n", "\r\n", "\r" or, on the last line, ""
};

struct Document {
    std::string path;
    StageMap map{};
    std::string title;
    std::string author;
    std::string proof;  // what the proof line says, empty when there is none
    bool byteOrderMark = false;
    std::vector<FileLine> lines;
    std::string lineEnd = "\n";  // for lines the editor adds
    bool written = true;         // false until a new file is first saved
    // The file's bytes as they were opened or last saved (none: there was
    // no file), so that a save notices another program's change since.
    bool onDisk = false;
    std::string diskText;
};

// The stage a new file starts from: empty, with a floor of blocks.
StageMap emptyStageWithFloor();

// A file not yet written: a few comment lines saying how the letters read,
// then the stage's rows.
Document newDocument(std::string path, const StageMap& map);

// A stage file's `text`, which readStageText has read as `map`.
Document documentOfText(std::string path, std::string_view text, const StageMap& map);

// The file's lines as they are to be written: the rows as the map has them,
// the title and author lines changed, added or (when emptied) left out.
std::vector<FileLine> linesToWrite(const Document& document);

// What saving the document writes.
std::string documentText(const Document& document);
