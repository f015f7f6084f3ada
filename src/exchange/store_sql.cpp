/*
 * Builds the SQL text the stores share; user input enters only through placeholders, never the
 * text itself.
 */
#include "exchange/store_sql.h"

namespace exchange::sql {

std::string stageListing(StageOrder order, std::string_view findFunction) {
    std::string query = "SELECT " + std::string(kStageColumns) +
                        " FROM stages s JOIN keys k ON k.key_hash = s.author WHERE " +
                        std::string(kVisible) + " AND (? = '' OR " + std::string(findFunction) +
                        "(lower(s.name), lower(?)) > 0) ORDER BY ";
    switch (order) {
        case StageOrder::Newest:
            query += "s.published_at DESC, s.id";
            break;
        case StageOrder::MostPlayed:
            query += "s.plays DESC, s.id";
            break;
        // Fewest clears per play; a stage nobody has played yet ranks as one
        // clear in one play, its author's.
        case StageOrder::Hardest:
            // The 1.0 forces a fractional division. Ten plays without a clear give 1/11, about
            // 0.09, and rank above an unplayed stage at 1/1. The id settles ties, so pages keep a
            // stable order.
            query += "(s.clears + 1) * 1.0 / (s.plays + 1) ASC, s.plays DESC, s.id";
            break;
    }
    return query + " LIMIT ? OFFSET ?";
}

std::string numbered(std::string_view query) {
    std::string out;
    int next = 1;
    for (const char character : query) {
        // Every `?` is counted, even inside quotes, so a query must not hold one in a literal. `a
        // = ? AND b = ?` becomes `a = $1 AND b = $2`.
        if (character == '?') {
            out += "$" + std::to_string(next++);
        } else {
            out += character;
        }
    }
    return out;
}

}  // namespace exchange::sql
