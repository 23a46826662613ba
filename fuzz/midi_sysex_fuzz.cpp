// Any bytes as traffic on the MIDI cable: cut into messages after every F7
// and into buffers as the driver fills them (a buffer size taken from the
// first byte, so that short inputs reach the splitting too), every buffer is
// classified and every whole message decoded. Nothing may fail, a message is
// only ever what starts with F0 and ends with F7, and a decoded text is what
// the rules say: no blanks at its ends, no zero byte, no longer than its
// message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vdjlink/sysex.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckDecoded(std::span<const unsigned char> chunk) {
    const vdjlink::SysExMessage m = vdjlink::DecodeSysEx(chunk);
    Check(m.SysExHeader.size() == 12);
    for (char16_t c : m.SysExHeader) Check((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
    Check(m.SysExText.size() + 7 <= chunk.size() || m.SysExText.empty());
    Check(m.SysExText.find(u'\0') == std::u16string::npos);
    Check(m.SysExText.empty() || (m.SysExText.front() != u' ' && m.SysExText.back() != u' '));
    vdjlink::IsDroppedSysEx(m.SysExHeader, m.SysExText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t bufferSize = 6 + data[0] % 64;
    const std::span<const unsigned char> cable(data + 1, size - 1);

    vdjlink::SysExAssembly state;
    std::size_t start = 0;
    while (start < cable.size()) {
        std::size_t end = start;
        while (end < cable.size() && cable[end] != 0xF7) ++end;
        if (end < cable.size()) ++end;  // the F7 belongs to its message
        for (std::size_t at = start; at < end; at += bufferSize) {
            const auto chunk = cable.subspan(at, std::min(bufferSize, end - at));
            const bool continuing = state.inContinuation;
            const vdjlink::SysExChunk verdict = vdjlink::AssembleSysEx(state, chunk);
            if (verdict == vdjlink::SysExChunk::Continuation) Check(continuing && chunk.front() != 0xF0);
            if (verdict == vdjlink::SysExChunk::Message) {
                Check(chunk.size() > 5 && chunk.front() == 0xF0 && chunk.back() == 0xF7);
                CheckDecoded(chunk);
            }
            Check(state.inContinuation == (verdict == vdjlink::SysExChunk::Unterminated ||
                                           (verdict == vdjlink::SysExChunk::Continuation && chunk.back() != 0xF7)));
            // What a decoder sees of any buffer stays within the rules too.
            if (chunk.size() >= 6) CheckDecoded(chunk);
        }
        start = end;
    }
    return 0;
}
