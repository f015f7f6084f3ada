#include "exchange/store.h"

#include "exchange/postgres_store.h"
#include "exchange/sqlite_store.h"

namespace exchange {

std::unique_ptr<Store> openStore(const std::string& where, std::string& error) {
    if (where.starts_with("postgresql://") || where.starts_with("postgres://")) {
        return openPostgresStore(where, error);
    }
    return openSqliteStore(where, error);
}

std::string defaultKeyName(const std::string& keyHash) { return "player-" + keyHash.substr(0, 6); }

}  // namespace exchange
