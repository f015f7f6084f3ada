/*
 * Hashes bytes with Nettle's SHA-256 and spells the digest in lowercase hex; a stage's record is
 * built from that hash, so it carries a fingerprint of the contents and not the contents
 * themselves.
 */
#include "script/sha256.h"

#include <nettle/sha2.h>

#include <array>
#include <cstdint>

#include "script/recorded_stages.h"

namespace script {

std::string sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        // High half first, so the byte 0x3a becomes "3a".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    return hex;
}

RecordedStageFile recordedStageFile(int stage, bool link, const std::string& name,
                                    std::string_view contents) {
    return {stage, link, name, sha256Hex(contents)};
}

}  // namespace script
