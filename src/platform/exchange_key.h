// The secret key this player's writes to a stage exchange carry: made once
// from the system's random source and kept in a file only its user may
// read, $XDG_CONFIG_HOME/pyoko/exchange-key (~/.config/pyoko without it).
#pragma once

#include <string>

namespace platform {

inline constexpr std::size_t kExchangeKeyLength = 48;  // hex digits: 192 random bits

// Where the key is kept.
std::string exchangeKeyPath();

// The kept key, made and kept first when there is none. False, with `error`
// in words, when it can be neither read nor made; a file there that is not
// such a key, or that others may read, is refused rather than replaced.
bool exchangeKey(std::string& key, std::string& error);

}  // namespace platform
