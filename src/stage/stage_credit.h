// A stage's title and author, as its file's comment lines give them, and
// those of the stages this run plays that came from a shared link, so that
// a player knows whose stage it is. Built-in stages and stage files have
// none here: their picture stays as it always was.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "stage/stage_map.h"

// The labels of the comment lines (after the ';') a title and an author are
// written in.
inline constexpr std::string_view kTitleComment = "Pyoko stage:";
inline constexpr std::string_view kAuthorComment = "author:";

struct StageCredit {
    std::string title;
    std::string author;
};

// The first title and author lines among `comments` (without their ';'),
// the blanks around each value taken off.
StageCredit creditOf(const std::vector<std::string>& comments);

// The line shown for it: "TITLE / AUTHOR", either alone, or empty.
std::string creditLine(const StageCredit& credit);

// By stage index: the credit of a stage that came from a link, else empty.
extern std::array<StageCredit, kStageCount> runStageCredits;

// Draws the credit of stage `stageIndex`, if it has one, small along the
// bottom of the play picture, under nothing the heads-up text shows.
void drawStageCredit(int stageIndex);

// How many play frames from a stage's start its credit line stays up.
inline constexpr int kStageCreditFrames = 180;
