/*
 * Turns raw System Exclusive buffers into a header of hexadecimal digits and a trimmed text,
 * filters out kinds whose text is useless, and sorts driver buffers into whole messages, parts and
 * rejects. DecodeSysEx simply pairs SysExHeaderOf with SysExTextOf. AssembleSysEx keeps one flag
 * in the caller's SysExAssembly, so every buffer must pass through the same state object in
 * arrival order.
 */
#include "vdjlink/sysex.h"

#include "core/text.h"

namespace vdjlink {
namespace {

constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kSysExEnd = 0xF7;
constexpr std::size_t kHeaderBytes = 6;

}  // namespace

std::u16string SysExHeaderOf(std::span<const unsigned char> message) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // A message shorter than six bytes yields a shorter header: the three bytes F0 21 F7 give the
    // six digits "F021F7".
    const std::size_t n = message.size() < kHeaderBytes ? message.size() : kHeaderBytes;
    std::u16string header(2 * n, u'0');
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, so the byte 3F becomes "3" then "F".
        header[2 * i] = kDigits[message[i] >> 4];
        header[2 * i + 1] = kDigits[message[i] & 0x0F];
    }
    return header;
}

std::u16string SysExTextOf(std::span<const unsigned char> message) {
    // Seven bytes are the six header bytes plus the closing byte, so no text byte can exist.
    if (message.size() <= kHeaderBytes + 1) return {};
    // The last byte is dropped without checking it is F7: a 10-byte message yields the three bytes
    // at offsets 6 to 8.
    std::span<const unsigned char> text = message.subspan(kHeaderBytes, message.size() - kHeaderBytes - 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 0) {
            text = text.first(i);
            break;
        }
    }
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    // Trimming follows the zero cut, so spaces just before a zero byte are removed too.
    text = text.subspan(first, last - first);

    // The texts are ASCII; a byte above 7F (which no data byte of a message
    // can be) is read as the Western ANSI code page reads it.
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (!ascii) {
        return core::FromAnsi(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    }
    // Bytes below 80 map one to one onto UTF-16 units, so no conversion is needed.
    return std::u16string(text.begin(), text.end());
}

SysExMessage DecodeSysEx(std::span<const unsigned char> message) {
    return {SysExHeaderOf(message), SysExTextOf(message)};
}

bool IsDroppedSysEx(std::u16string_view header, std::u16string_view text) {
    if (header == UnusedSysEx) return true;
    return (header == SPEECHOUT || header == SPEECHSTATUSWS) && text.size() < 2;
}

SysExChunk AssembleSysEx(SysExAssembly& state, std::span<const unsigned char> chunk) {
    const bool startsMessage = !chunk.empty() && chunk.front() == kSysExStart;
    const bool endsMessage = !chunk.empty() && chunk.back() == kSysExEnd;
    // During a continuation, any buffer not starting with F0 belongs to the open message whatever
    // its size, and the one ending in F7 closes it.
    if (state.inContinuation && !startsMessage) {
        if (endsMessage) state.inContinuation = false;
        return SysExChunk::Continuation;
    }
    // A buffer starting with F0 abandons a pending continuation even though that message never
    // received its F7.
    state.inContinuation = false;
    // The size test comes before the F0 test, so a short buffer starting with F0 counts as
    // NoMessage rather than Unterminated.
    if (chunk.size() <= 5) return SysExChunk::NoMessage;
    if (!startsMessage) return SysExChunk::NotSysEx;
    if (!endsMessage) {
        state.inContinuation = true;
        return SysExChunk::Unterminated;
    }
    return SysExChunk::Message;
}

}  // namespace vdjlink
