// The System Exclusive text protocol between VirtualDJ and the program.
//
// VirtualDJ sends every text of the program's virtual controller as one
// System Exclusive message: F0 21 3F, a class byte, two kind bytes, the text
// (ASCII, padded with spaces to the output's size) and F7. The two link
// messages carry no text (F0 21 3F 11 01 F7, F0 21 3F 11 02 F7). Everything
// here is pure: bytes in, header and text out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vdjlink {

// Headers of the message kinds (the first six bytes as hexadecimal digits).
inline constexpr std::u16string_view InitSysEx = u"F0213F1101F7";
inline constexpr std::u16string_view ExitSysEx = u"F0213F1102F7";
inline constexpr std::u16string_view IdentityRequest = u"F07E7F0601F7";
inline constexpr std::u16string_view SPEECHVERSION = u"F0213F110500";
inline constexpr std::u16string_view SPEECHVDJHWND = u"F0213F110502";
inline constexpr std::u16string_view SPEECHBUILD = u"F0213F110503";
inline constexpr std::u16string_view SPEECHOUT = u"F0213F110300";
inline constexpr std::u16string_view SPEECHSTATUSWS = u"F0213F110400";
inline constexpr std::u16string_view SPEECHBROWSER = u"F0213F110600";
inline constexpr std::u16string_view SPEECHDECK = u"F0213F110700";
inline constexpr std::u16string_view SPEECHLOADEDDECKONE = u"F0213F110701";
inline constexpr std::u16string_view SPEECHLOADEDDECKTWO = u"F0213F110702";
inline constexpr std::u16string_view SPEECHLOADEDDECKTHREE = u"F0213F110703";
inline constexpr std::u16string_view SPEECHLOADEDDECKFOUR = u"F0213F110704";
inline constexpr std::u16string_view SPEECHSTATUSW = u"F0213F110800";
// A command's value output: this prefix and the four digits of its kind bytes.
inline constexpr std::u16string_view CommandValueMessage = u"F0213F00";
// Used by no output of the device definition.
inline constexpr std::u16string_view UnusedSysEx = u"F0213F110000";

// The first six bytes of a message (fewer when it is shorter) as upper-case
// hexadecimal digits, two per byte, no separators: "F0213F110300".
std::u16string SysExHeaderOf(std::span<const unsigned char> message);

// The text of a message: the bytes from offset 6 up to the final F7 (the last
// byte is taken as F7 and left out), one character per byte as the ANSI code
// page reads it, cut at the first zero byte, spaces removed at both ends
// (tabs stay). Empty for a message of 7 bytes or fewer.
std::u16string SysExTextOf(std::span<const unsigned char> message);

struct SysExMessage {
    std::u16string SysExHeader;
    std::u16string SysExText;
};
SysExMessage DecodeSysEx(std::span<const unsigned char> message);

// The messages the input drops before anyone sees them: the unused header,
// and a SPEECHOUT or SPEECHSTATUSWS whose text has fewer than 2 characters.
bool IsDroppedSysEx(std::u16string_view header, std::u16string_view text);

// ---- Buffers as the driver returns them -------------------------------------

// What one returned input buffer holds.
enum class SysExChunk {
    Message,       // one whole message, F0 to F7
    NoMessage,     // 5 bytes or fewer
    NotSysEx,      // does not start with F0
    Unterminated,  // no F7 at its end: cut short, or the first part of a message longer than a buffer
    Continuation,  // the rest of an unterminated message, up to and including its F7
};

// The state carried from one returned buffer to the next.
struct SysExAssembly {
    bool inContinuation = false;
};

// Classifies the next returned buffer, in arrival order. After an
// unterminated buffer, the buffers up to the one that ends with F7 are its
// continuation; a buffer that starts with F0 always begins a new message,
// since no data byte of a message can be F0.
SysExChunk AssembleSysEx(SysExAssembly& state, std::span<const unsigned char> chunk);

}  // namespace vdjlink
