// The SHA-256 of some bytes, as 64 lowercase hex digits (as sha256sum prints
// it): what a recording names its stages by, and what the exchange keeps of a
// player's key.
#pragma once

#include <string>
#include <string_view>

namespace script {

std::string sha256Hex(std::string_view bytes);

}  // namespace script
