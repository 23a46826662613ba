// The bytes of a .vdjsample file for the tests that open one: a header of
// the given version over filler bytes, play mode loop, key 2, half a second
// a beat, and the given stems to swap.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace testsupport {

inline std::string VdjSampleFile(int version, int stems, std::size_t size = 4000) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    std::memcpy(bytes.data(), "VDJ", 3);
    bytes[4] = static_cast<char>(version & 0xFF);
    bytes[5] = static_cast<char>(version >> 8);
    bytes[24] = 1;
    bytes[28] = 2;
    const float beat = 0.5f;
    std::memcpy(bytes.data() + 32, &beat, 4);
    bytes[112] = 5;
    bytes[116] = 1;
    bytes[120] = static_cast<char>(stems);
    return bytes;
}

}  // namespace testsupport
