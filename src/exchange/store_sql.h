// The queries both stores run, written once with `?` for each parameter
// (PostgreSQL's store numbers them), and the parts of a stage listing.
#pragma once

#include <string>
#include <string_view>

#include "exchange/store.h"

namespace exchange::sql {

inline constexpr std::string_view kStageColumns =
    "s.id, s.link_text, s.file_text, s.name, s.author, k.name, s.recording, s.plays, s.clears, "
    "s.published_at";
inline constexpr std::string_view kVisible = "s.withdrawn = 0 AND s.hidden = 0";

// SELECT kStageColumns ... with the parameters: the name to look for (empty
// for all) twice, then the page size and the offset. `findFunction` is the
// database's own (haystack, needle) position function: instr or strpos.
std::string stageListing(StageOrder order, std::string_view findFunction);

// `?` numbered $1, $2 ... as PostgreSQL wants them.
std::string numbered(std::string_view query);

}  // namespace exchange::sql
