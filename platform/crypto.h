// The two published building blocks of the line cipher: the MD5 digest and
// the AES-128 inverse cipher of one 16-byte block (ECB: no chaining, no
// initialisation vector); and random bytes from the system's secure source.
// The Windows side uses the system's CNG provider, the Linux side libcrypto.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

using Block16 = std::array<std::uint8_t, 16>;

// The MD5 digest of the bytes; nothing only when the system's provider
// cannot be used.
std::optional<Block16> Md5(std::string_view bytes);

// Deciphers one block with AES-128 under `key`. `out` may be the same
// object as `key` or `in`: the key schedule is expanded before anything is
// written. False only when the system's provider cannot be used.
bool Aes128DecryptBlock(const Block16& key, const Block16& in, Block16& out);

// Fills `bytes` from the system's cryptographically secure random source;
// false (and nothing promised of `bytes`) when that source cannot be used.
bool SecureRandomBytes(std::span<std::uint8_t> bytes);

}  // namespace platform
