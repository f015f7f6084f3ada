/*
 * Picks the database from the form of the address: a PostgreSQL URL opens the server's store,
 * anything else is taken as an SQLite path.
 */
#include "exchange/store.h"

#include "exchange/postgres_store.h"
#include "exchange/sqlite_store.h"

namespace exchange {

bool isServerAddress(const std::string& where) {
    return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::unique_ptr<Store> openStore(const std::string& where, std::string& error) {
    if (isServerAddress(where)) {
        return openPostgresStore(where, error);
    }
    return openSqliteStore(where, error);
}

// `abcdef12` gives `player-abcdef`; a shorter hash is used whole.
std::string defaultKeyName(const std::string& keyHash) { return "player-" + keyHash.substr(0, 6); }

}  // namespace exchange
