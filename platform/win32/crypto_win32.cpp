// Windows side of the digest and block cipher: the CNG provider (bcrypt.dll).
// The algorithm handles are opened once and shared by every thread; CNG
// allows that for hashing and key creation.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/crypto.h"

namespace platform {
namespace {

bool Ok(NTSTATUS status) { return status >= 0; }

struct Providers {
    BCRYPT_ALG_HANDLE md5 = nullptr;
    BCRYPT_ALG_HANDLE aes = nullptr;
    DWORD aesObjectSize = 0;
};

const Providers& GetProviders() {
    static Providers providers;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!Ok(BCryptOpenAlgorithmProvider(&providers.md5, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
            providers.md5 = nullptr;
        }
        BCRYPT_ALG_HANDLE aes = nullptr;
        if (!Ok(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0))) return;
        DWORD size = 0;
        ULONG got = 0;
        if (!Ok(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE,
                                  reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                                  sizeof(BCRYPT_CHAIN_MODE_ECB), 0)) ||
            !Ok(BCryptGetProperty(aes, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&size), sizeof(size),
                                  &got, 0))) {
            BCryptCloseAlgorithmProvider(aes, 0);
            return;
        }
        providers.aes = aes;
        providers.aesObjectSize = size;
    });
    return providers;
}

}  // namespace

std::optional<Block16> Md5(std::string_view bytes) {
    const Providers& p = GetProviders();
    if (!p.md5) return std::nullopt;
    BCRYPT_HASH_HANDLE hash = nullptr;
    Block16 digest{};
    bool ok = Ok(BCryptCreateHash(p.md5, &hash, nullptr, 0, nullptr, 0, 0));
    // BCryptHashData takes a 32-bit length: feed large inputs in slices.
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ULONG slice = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        ok = Ok(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), slice, 0));
        done += slice;
    }
    ok = ok && Ok(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (hash) BCryptDestroyHash(hash);
    if (!ok) return std::nullopt;
    return digest;
}

bool Aes128DecryptBlock(const Block16& key, const Block16& in, Block16& out) {
    const Providers& p = GetProviders();
    if (!p.aes) return false;
    // Copies first: `out` may be the key or the input.
    Block16 keyCopy = key;
    Block16 input = in;
    std::vector<UCHAR> object(p.aesObjectSize);
    BCRYPT_KEY_HANDLE handle = nullptr;
    if (!Ok(BCryptGenerateSymmetricKey(p.aes, &handle, object.data(), static_cast<ULONG>(object.size()),
                                       keyCopy.data(), static_cast<ULONG>(keyCopy.size()), 0))) {
        return false;
    }
    ULONG written = 0;
    Block16 result{};
    const bool ok = Ok(BCryptDecrypt(handle, input.data(), static_cast<ULONG>(input.size()), nullptr, nullptr, 0,
                                     result.data(), static_cast<ULONG>(result.size()), &written, 0)) &&
                    written == result.size();
    BCryptDestroyKey(handle);
    if (ok) out = result;
    return ok;
}

bool SecureRandomBytes(std::span<std::uint8_t> bytes) {
    if (bytes.size() > 0xFFFFFFFFu) return false;
    return Ok(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                              BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace platform
