// What a web page's address asks of the game, in its part after the '#':
// parts joined by '&', in any order.
//
//   stage=TEXT  a shared stage link's text: play it as stage 1 (with edit,
//               edit it)
//   edit        open the stage editor, on the stage the browser keeps (or
//               an empty one with a floor when it keeps none)
//   from=N      with edit, start from built-in stage N (1 to 3) instead
//
// Parts of any other kind are left alone, so that an address carrying them
// still opens the page.
#pragma once

#include <string>
#include <string_view>

#include "stage/stage_text.h"

struct PageRequest {
    bool edit = false;
    int fromStage = 0;  // 0: none asked for, or not a stage
    bool shared = false;
    // With `shared`: the link's stage, or what is wrong with the link (its
    // `problem`, the stage then left empty).
    StageTextRead stage;
    // With `shared`: the link's text, as a recording made with the link names
    // it (stageLinkTextOf).
    std::string linkText;
};

PageRequest readPageRequest(std::string_view address);
