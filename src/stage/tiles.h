// Everything a tile is, in one table: the letter stage files write it
// with, its picture, its name in the legend and the editor's palette, and
// what the rules do with it. The renderer, the rules, the stage text reader
// and writer, the editor and the solver's lower bound all read this table,
// so a tile added here is a tile everywhere (the lower bound refuses to
// compile until it models any new property: see lower_bound.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stage/tile_code.h"

// What a head bump from below does to a tile: it breaks (the tile is gone
// once the frame is drawn) or is revealed (it is a Block from then on).
enum class HitFromBelow : std::uint8_t { Nothing, Breaks, Reveals };

struct Tile {
    int code;
    char letter;          // '\0' for a transient code: no stage starts with it
    const char* name;     // the legend's word for it
    const char* picture;  // the image file it is drawn with; nullptr: nothing is drawn
    // The palette: the tile's place in it (-1: not painted with), its name,
    // and the mark drawn over it in the editor where it looks like another
    // tile in play (nullptr: none).
    int paletteSlot;
    const char* paletteName;
    const char* paletteMark;
    // The rules, over the four cells sampled around the player:
    bool footing;  // below the player: it lands
    bool wall;     // in the player's cell it pushes it right; right of it, left
    HitFromBelow hit;
    int becomes;      // once drawn, a transient code becomes this one (else its own code)
    bool killsBelow;  // below the player: a death
    bool killsInRow;  // in the player's row: a death
    bool springs;     // below the player: a bounce
    bool warps;       // landing on it sends the player to the warp target
    int conveyor;     // landing on it carries the player: kCarriesLeft, kCarriesRight, 0 not
};

inline constexpr int kCarriesLeft = -1;
inline constexpr int kCarriesRight = 1;

// In code order, the transient codes last.
inline constexpr std::array<Tile, 15> kTiles = {{
    // clang-format off
    // code          letter name            picture       slot palette name     mark
    //   footing wall   hit                   becomes        killsBelow,InRow springs warps conveyor
    {Block,          '#',  "Block",         "block.bmp",  0,   "ブロック",      nullptr,
         true,  true,  HitFromBelow::Breaks,  Block,         false, false, false, false, 0},
    {Empty,          '.',  "Empty",         nullptr,      1,   "空白",          nullptr,
         false, false, HitFromBelow::Nothing, Empty,         false, false, false, false, 0},
    {Spike,          '^',  "Spike",         "toge.png",   2,   "トゲ",          nullptr,
         false, false, HitFromBelow::Nothing, Spike,         true,  true,  false, false, 0},
    {CeilingSpike,   'v',  "CeilingSpike",  "toge2.png",  3,   "天井トゲ",      nullptr,
         false, false, HitFromBelow::Nothing, CeilingSpike,  false, true,  false, false, 0},
    {Ball,           'o',  "Ball",          "maru.png",   10,  "玉",            nullptr,
         false, false, HitFromBelow::Nothing, Ball,          false, false, false, false, 0},
    {FakeBlock,      'x',  "FakeBlock",     "block.bmp",  4,   "偽ブロック",    "偽",
         false, false, HitFromBelow::Nothing, FakeBlock,     false, false, false, false, 0},
    {Pole,           'I',  "Pole",          "bou.png",    11,  "旗ざお",        nullptr,
         false, false, HitFromBelow::Nothing, Pole,          false, false, false, false, 0},
    {ConveyorLeft,   'L',  "ConveyorLeft",  "block3.png", 7,   "左コンベア",    nullptr,
         true,  false, HitFromBelow::Nothing, ConveyorLeft,  false, false, false, false, -1},
    {ConveyorRight,  'R',  "ConveyorRight", "block4.png", 8,   "右コンベア",    nullptr,
         true,  false, HitFromBelow::Nothing, ConveyorRight, false, false, false, false, 1},
    {HiddenBlock,    'h',  "HiddenBlock",   nullptr,      5,   "隠しブロック",  "隠",
         false, false, HitFromBelow::Reveals, HiddenBlock,   false, false, false, false, 0},
    {BrokenBlock,    '\0', "BrokenBlock",   nullptr,      -1,  nullptr,         nullptr,
         false, false, HitFromBelow::Nothing, Empty,         false, false, false, false, 0},
    {Flag,           'F',  "Flag",          "hata.png",   12,  "旗",            nullptr,
         false, false, HitFromBelow::Nothing, Flag,          false, false, false, false, 0},
    {WarpBlock,      'W',  "WarpBlock",     "block.bmp",  9,   "ワープ",        "ワ",
         true,  false, HitFromBelow::Nothing, WarpBlock,     false, false, false, true,  0},
    {Spring,         'S',  "Spring",        "bane.png",   6,   "バネ",          nullptr,
         false, false, HitFromBelow::Nothing, Spring,        false, false, true,  false, 0},
    {RevealedBlock,  '\0', "RevealedBlock", nullptr,      -1,  nullptr,         nullptr,
         false, false, HitFromBelow::Nothing, Block,         false, false, false, false, 0},
    // clang-format on
}};

// What a code that names no tile is to the rules: nothing at all.
inline constexpr Tile kNoTile = {
    -1, '\0',  "",    nullptr, -1,    nullptr, nullptr, false, false, HitFromBelow::Nothing,
    -1, false, false, false,   false, 0};

// The place of a code's entry in kTiles, or -1 for a code that names no
// tile. A plain lookup, as the rules run it millions of times in a search.
constexpr int tileIndexOf(int code) {
    if (code >= Block && code <= Spring) return code;
    if (code == RevealedBlock) return static_cast<int>(kTiles.size()) - 1;
    return -1;
}

// The table's entry of a code; kNoTile for a code that names none.
constexpr const Tile& tileOf(int code) {
    const int at = tileIndexOf(code);
    return at < 0 ? kNoTile : kTiles[static_cast<std::size_t>(at)];
}

// The code a head bump from below leaves in the cell until the frame is
// drawn: a transient one for a tile that breaks or is revealed, else the
// code itself.
constexpr int struckCode(int code) {
    switch (tileOf(code).hit) {
        case HitFromBelow::Breaks:
            return BrokenBlock;
        case HitFromBelow::Reveals:
            return RevealedBlock;
        case HitFromBelow::Nothing:
            break;
    }
    return code;
}

// The tile a letter stands for, or -1 for a character that names no tile.
inline constexpr std::array<int, 128> kCodeOfLetter = [] {
    std::array<int, 128> codes{};
    codes.fill(-1);
    for (const Tile& tile : kTiles) {
        if (tile.letter != '\0') codes[static_cast<unsigned char>(tile.letter)] = tile.code;
    }
    return codes;
}();

constexpr int tileCodeOfLetter(char letter) {
    const auto byte = static_cast<unsigned char>(letter);
    return byte < kCodeOfLetter.size() ? kCodeOfLetter[byte] : -1;
}

// The letter of a tile code, or '\0' for a code that has none.
constexpr char letterOfTileCode(int code) { return tileOf(code).letter; }

// The shape the rest of the game counts on.
namespace tile_table_checks {

constexpr bool eachCodeOnce() {
    for (std::size_t at = 0; at < kTiles.size(); ++at) {
        if (&tileOf(kTiles[at].code) != &kTiles[at]) return false;
    }
    return true;
}

// ';' starts a comment line, and stageText writes '?' for a code without a
// letter.
constexpr bool lettersDistinctAndPrintable() {
    for (const Tile& tile : kTiles) {
        if (tile.letter == '\0') continue;
        if (tile.letter <= ' ' || tile.letter > '~' || tile.letter == ';' || tile.letter == '?')
            return false;
        if (tileCodeOfLetter(tile.letter) != tile.code) return false;
    }
    return true;
}

// Every slot 0 to n - 1 once, each painted tile named, and only tiles a
// stage can be written with are painted with.
constexpr bool paletteSlotsDense() {
    int painted = 0;
    for (const Tile& tile : kTiles) {
        if (tile.paletteSlot < 0) continue;
        ++painted;
        if (tile.paletteName == nullptr || tile.letter == '\0') return false;
    }
    for (int slot = 0; slot < painted; ++slot) {
        int holders = 0;
        for (const Tile& tile : kTiles) holders += tile.paletteSlot == slot ? 1 : 0;
        if (holders != 1) return false;
    }
    return true;
}

// A struck tile turns into a transient code with no letter, which becomes a
// lasting tile once drawn: a broken one nothing, a revealed one a Block.
constexpr bool strikesSettleInOneStep() {
    for (const Tile& tile : kTiles) {
        const bool transient = tile.letter == '\0';
        if (transient != (tile.becomes != tile.code)) return false;
        if (transient && tileOf(tile.becomes).letter == '\0') return false;
        if (transient && tile.hit != HitFromBelow::Nothing) return false;
    }
    return tileOf(BrokenBlock).becomes == Empty && tileOf(RevealedBlock).becomes == Block;
}

constexpr bool conveyorsCarryOneWay() {
    for (const Tile& tile : kTiles) {
        if (tile.conveyor < -1 || tile.conveyor > 1) return false;
        if (tile.conveyor != 0 && !tile.footing) return false;
    }
    return true;
}

static_assert(tileOf(Block).code == Block && tileOf(RevealedBlock).code == RevealedBlock);
static_assert(eachCodeOnce(), "every code 0-13 and 100 has its entry, in code order");
static_assert(lettersDistinctAndPrintable(), "one printable letter per tile, no two alike");
static_assert(paletteSlotsDense(), "palette slots 0 to n - 1, each once, each named");
static_assert(strikesSettleInOneStep(), "a struck tile is transient for one frame only");
static_assert(conveyorsCarryOneWay(), "a conveyor is footing and carries one way");

}  // namespace tile_table_checks
