// The embedded store: one SQLite file in WAL mode with synchronous=FULL, so
// that a committed write survives a crash or a power cut before it is
// acknowledged. One connection, one caller at a time.
#pragma once

#include <memory>
#include <string>

#include "exchange/store.h"

namespace exchange {

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error);

}  // namespace exchange
