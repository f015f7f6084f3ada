// The server database: PostgreSQL through libpqxx, so that several
// exchange servers can share one. A commit is durable before it returns
// (PostgreSQL's synchronous_commit, on by default).
#pragma once

#include <memory>
#include <string>

#include "exchange/store.h"

namespace exchange {

std::unique_ptr<Store> openPostgresStore(const std::string& address, std::string& error);

}  // namespace exchange
