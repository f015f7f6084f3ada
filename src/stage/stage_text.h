// A stage written as text, the form players write stage files in:
//
//   - 15 rows of 140 tile letters (see stage_rows.h), top row first;
//   - lines end with LF or CRLF, the last one's end optional;
//   - a leading UTF-8 byte-order mark is skipped;
//   - empty lines, and lines whose first character is `;` (comments: a
//     title, an author, any bytes), are skipped anywhere;
//   - at most 64 KiB in all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "stage/stage_map.h"

inline constexpr std::size_t kMaxStageTextBytes = 64 * 1024;

struct StageTextRead {
    StageMap map{};
    // The comment lines in order, each without its ';' and line end: a stage
    // link carries them along.
    std::vector<std::string> comments;
    // Empty when the text is a stage; else what is wrong, at `line` and
    // `column` (1-based, 0 where it applies to no line or no column). Columns
    // and row lengths count characters, as an editor shows them, not bytes.
    std::string problem;
    long line = 0;
    int column = 0;
};

StageTextRead readStageText(std::string_view text);

// The stage written as text, one row per line, so that readStageText gives
// it back; a code without a letter (a transient one) is written as '?'.
std::string stageText(const StageMap& map);

// A printable character as itself in quotes ('q'), anything else as its
// byte (byte 0x0d), so that a message stays one readable line.
std::string describeCharacter(char character);

// One line naming the file and the place: "stage.txt:7:33: 'q' is not a
// tile", "stage.txt:7:33: 'é' (U+00E9) is not a tile", "stage.txt:3: 139
// tiles, a row has 140", "stage.txt: 14 rows, a stage has 15". The file's
// name is shown as text::shownName() shows it.
std::string describeStageFault(std::string_view path, const StageTextRead& read);
