// The hash of the search's tables: the finaliser of MurmurHash3, which
// spreads every input bit over the whole word, so that the low bits can
// index a power-of-two table.
#pragma once

#include <cstdint>

namespace solve {

inline std::uint64_t mixBits(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ull;
    value ^= value >> 33;
    return value;
}

}  // namespace solve
