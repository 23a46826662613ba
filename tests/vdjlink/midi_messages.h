// Messages as VirtualDJ puts them on the cable, for the MIDI tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace miditest {

using Bytes = std::vector<unsigned char>;

// F0, the five header bytes after it, the text padded with spaces to `size`
// characters (when longer than the text), and F7.
inline Bytes TextMessage(std::initializer_list<unsigned char> header, std::string_view text, std::size_t size = 0) {
    Bytes bytes;
    bytes.reserve(2 + header.size() + (text.size() > size ? text.size() : size));
    bytes.push_back(0xF0);
    for (const unsigned char c : header) bytes.push_back(c);
    for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
    for (std::size_t n = text.size(); n < size; ++n) bytes.push_back(' ');
    bytes.push_back(0xF7);
    return bytes;
}

inline const Bytes kInit{0xF0, 0x21, 0x3F, 0x11, 0x01, 0xF7};
inline const Bytes kExit{0xF0, 0x21, 0x3F, 0x11, 0x02, 0xF7};

inline Bytes SpeechOut(std::string_view text) { return TextMessage({0x21, 0x3F, 0x11, 0x03, 0x00}, text, 400); }
inline Bytes SpeechVersion(std::string_view text) { return TextMessage({0x21, 0x3F, 0x11, 0x05, 0x00}, text, 20); }
inline Bytes SpeechBrowser(std::string_view text) { return TextMessage({0x21, 0x3F, 0x11, 0x06, 0x00}, text, 400); }

// A short message packed low byte first.
constexpr std::uint32_t Short(unsigned status, unsigned data1, unsigned data2) {
    return status | (data1 << 8) | (data2 << 16);
}

}  // namespace miditest
