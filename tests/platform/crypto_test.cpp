#include <gtest/gtest.h>

#include <string>

#include "platform/crypto.h"

namespace {

std::string Hex(const platform::Block16& b) {
    std::string s;
    for (auto v : b) {
        s += "0123456789abcdef"[v >> 4];
        s += "0123456789abcdef"[v & 15];
    }
    return s;
}

platform::Block16 FromHex(const std::string& hex) {
    platform::Block16 b{};
    for (std::size_t i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return b;
}

// The test suite of RFC 1321.
TEST(Md5, PublishedVectors) {
    const struct {
        std::string input, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        const auto digest = platform::Md5(c.input);
        ASSERT_TRUE(digest.has_value()) << c.input;
        EXPECT_EQ(Hex(*digest), c.digest) << c.input;
    }
}

// FIPS-197 appendices B and C.1, run backwards through the inverse cipher.
TEST(Aes128, DecryptsPublishedVectors) {
    const struct {
        std::string key, plain, cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    };
    for (const auto& c : cases) {
        platform::Block16 out{};
        ASSERT_TRUE(platform::Aes128DecryptBlock(FromHex(c.key), FromHex(c.cipher), out));
        EXPECT_EQ(Hex(out), c.plain);
    }
}

TEST(Aes128, OutputMayBeTheKeyOrTheInput) {
    const platform::Block16 key = FromHex("000102030405060708090a0b0c0d0e0f");
    platform::Block16 block = key;
    // The block deciphered under itself, written over itself: the schedule
    // must come from the block as it was.
    platform::Block16 expected{};
    ASSERT_TRUE(platform::Aes128DecryptBlock(key, key, expected));
    ASSERT_TRUE(platform::Aes128DecryptBlock(block, block, block));
    EXPECT_EQ(block, expected);
    EXPECT_NE(block, key);
}

}  // namespace
