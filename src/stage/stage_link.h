// A stage as a short text that travels whole in a link
// (`index.html#stage=TEXT`) and through chat programs: only the characters
// A-Z a-z 0-9 - _, about 230 of them for a built-in stage.
//
// Version 1: the character '1', then the bytes below in base64url (RFC 4648
// section 5, without '=' padding):
//
//   NOTES-LENGTH  the byte count of NOTES, 0 to 65536, as LEB128 (7 bits a
//                 byte, lowest first, the top bit set on every byte but the
//                 last)
//   NOTES         the comment lines, each without its ';' and ending in LF
//   TILES         the 2100 tiles, row by row from the top, each row from the
//                 left, in runs of one tile code C (tile_code.h, 0 to 13 but
//                 never 10):
//                   the byte 16 * C + N - 1          N tiles, N 1 to 16
//                   the byte 0xE0 + C, then a byte M  M + 1 tiles, 1 to 256
//   CHECK         the low 24 bits of the 32-bit FNV-1a hash of every byte
//                 before it, most significant byte first
//
// A reader refuses a text that ends early, has bytes past CHECK, holds a run
// past the last tile or a code without a tile, or fails its check: the
// stage comes whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/stage_credit.h"
#include "stage/stage_map.h"
#include "stage/stage_text.h"

inline constexpr char kStageLinkVersion = '1';

// What comes before the text in a whole link.
inline constexpr std::string_view kStageLinkMark = "#stage=";

// The text of `map` with its comment lines (as StageTextRead keeps them:
// no LF inside, 64 KiB in all at most). A code without a letter, which no
// stage starts with, is written as Empty, as stageText writes it as '?'.
std::string stageLinkText(const StageMap& map, const std::vector<std::string>& comments);

// Of a stage file's comment lines, those a receiver of its link needs: the
// title and the author. The legend and the proof line, which names files
// beside the stage the receiver does not have, stay in the file.
std::vector<std::string> linkNotes(const std::vector<std::string>& comments);

// The text of a whole link (what follows "#stage=") or of the text alone,
// without the blanks around it: the same however the link was given, so fit
// to name and compare the stage a run was played on.
std::string_view stageLinkTextOf(std::string_view link);

// A whole link (anything up to and including "#stage=", then the text) or
// the text alone; blanks around it are ignored. On a fault `problem` says
// what is wrong, the map and comments are left empty (StageMap{}, none)
// and `line` and `column` stay 0.
StageTextRead readStageLink(std::string_view link);
