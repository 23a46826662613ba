// Linux side of the digest and block cipher: libcrypto. The low-level AES
// calls are used on purpose: the line cipher expands a new key for every
// block it draws, which the one-shot calls do far faster than a cipher
// context would.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/crypto.h"

namespace platform {

std::optional<Block16> Md5(std::string_view bytes) {
    Block16 digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

bool Aes128DecryptBlock(const Block16& key, const Block16& in, Block16& out) {
    AES_KEY schedule;
    if (AES_set_decrypt_key(key.data(), 128, &schedule) != 0) return false;
    const Block16 input = in;
    AES_decrypt(input.data(), out.data(), &schedule);
    return true;
}

bool SecureRandomBytes(std::span<std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

}  // namespace platform
