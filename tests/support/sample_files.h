// The bytes of a .vdjsample file for the tests that open one: a 121-byte
// header (its length at 8, no stored name or path at 92 and 96) of the given
// version over filler bytes, play mode loop, key 5, key-match mode 1, half a
// second a beat, and the given stems to swap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport {

inline void PutLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

inline std::string VdjSampleFile(int version, int stems, std::size_t size = 4000) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    std::memcpy(bytes.data(), "VDJ", 3);
    bytes[4] = static_cast<char>(version & 0xFF);
    bytes[5] = static_cast<char>(version >> 8);
    if (size >= 100) {
        PutLittleEndian32(bytes, 8, 121);
        PutLittleEndian32(bytes, 92, 0);
        PutLittleEndian32(bytes, 96, 0);
    }
    bytes[24] = 1;
    bytes[28] = 2;
    const float beat = 0.5f;
    std::memcpy(bytes.data() + 32, &beat, 4);
    bytes[112] = 5;
    bytes[116] = 1;
    if (size > 120) bytes[120] = static_cast<char>(stems);
    return bytes;
}

}  // namespace testsupport
