// Windows side of the MIDI ports: winmm.
//
// winmm calls a function callback with the raw MIDIHDR of a returned buffer.
// A small trampoline turns that header back into the program's MidiBuffer
// (whose address the header carries in dwUser), copies the recorded byte
// count into it, and calls the program's callback; the trampoline calls no
// winmm function and allocates nothing.
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/midi.h"
#include "platform/win32/wide_text.h"

// HeaderOf reads a MIDIHDR out of platformHeader's bytes, so that storage must be at least as
// large as the system's header.
static_assert(sizeof(MIDIHDR) <= sizeof(platform::MidiBuffer::platformHeader),
              "the buffer record must hold the system's MIDI header");

namespace platform {
namespace {

// szPname is a fixed array of MAXPNAMELEN characters, so the count stops at the first zero or at
// the array's end, and a name that fills the whole array still reads within bounds.
std::u16string NameOf(const WCHAR* name) {
    std::size_t n = 0;
    while (n < MAXPNAMELEN && name[n] != 0) ++n;
    return win32::FromWide(name, n);
}

// The header sits inside the MidiBuffer itself, so it keeps one address for as long as the buffer
// does, which winmm relies on from prepare to unprepare.
MIDIHDR* HeaderOf(MidiBuffer* buffer) { return reinterpret_cast<MIDIHDR*>(buffer->platformHeader); }

// What the trampoline needs of an open input. It lives from the open to the
// close of the port; winmm calls nothing after midiInClose has returned.
struct InputContext {
    MidiInCallback callback = nullptr;
    std::uintptr_t instance = 0;
};

std::mutex g_contextLock;
std::map<MidiHandle, InputContext*>& Contexts() {
    static auto* contexts = new std::map<MidiHandle, InputContext*>;
    return *contexts;
}

// The instance winmm passes is the InputContext given at open. Only long-data messages carry a
// header in param1; for those, param1 is swapped for the owning MidiBuffer with bytesRecorded
// filled in. Every other message reaches the program's callback unchanged.
void CALLBACK Trampoline(HMIDIIN input, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2) {
    const auto* context = reinterpret_cast<const InputContext*>(instance);
    if (context == nullptr || context->callback == nullptr) return;
    if ((message == MIM_LONGDATA || message == MIM_LONGERROR) && param1 != 0) {
        auto* header = reinterpret_cast<MIDIHDR*>(param1);
        auto* buffer = reinterpret_cast<MidiBuffer*>(header->dwUser);
        // A header whose dwUser was never set by MidiInPrepareHeader has no buffer to report, so
        // the message is dropped.
        if (buffer == nullptr) return;
        buffer->bytesRecorded = header->dwBytesRecorded;
        param1 = reinterpret_cast<DWORD_PTR>(buffer);
    }
    context->callback(reinterpret_cast<MidiHandle>(input), message, context->instance, param1, param2);
}

HMIDIIN In(MidiHandle h) { return reinterpret_cast<HMIDIIN>(h); }
HMIDIOUT Out(MidiHandle h) { return reinterpret_cast<HMIDIOUT>(h); }

}  // namespace

std::uint32_t MidiInGetNumDevs() { return midiInGetNumDevs(); }
std::uint32_t MidiOutGetNumDevs() { return midiOutGetNumDevs(); }

// The winmm result is returned as it stands, and the name is empty on any failure.
std::uint32_t MidiInGetDevCaps(std::uint32_t device, std::u16string& name) {
    MIDIINCAPSW caps{};
    const MMRESULT result = midiInGetDevCapsW(device, &caps, sizeof(caps));
    name = result == MMSYSERR_NOERROR ? NameOf(caps.szPname) : std::u16string();
    return result;
}

std::uint32_t MidiOutGetDevCaps(std::uint32_t device, std::u16string& name) {
    MIDIOUTCAPSW caps{};
    const MMRESULT result = midiOutGetDevCapsW(device, &caps, sizeof(caps));
    name = result == MMSYSERR_NOERROR ? NameOf(caps.szPname) : std::u16string();
    return result;
}

std::uint32_t MidiInOpen(MidiHandle* input, std::uint32_t device, MidiInCallback callback,
                         std::uintptr_t instance) {
    // *input is zeroed first, so a failed open leaves 0 behind.
    if (input == nullptr) return kMidiInvalidParam;
    *input = 0;
    // The context exists before the open because its address is the instance winmm hands to the
    // trampoline, which may be called during midiInOpen itself.
    auto* context = new InputContext{callback, instance};
    HMIDIIN handle = nullptr;
    const MMRESULT result = midiInOpen(&handle, device, reinterpret_cast<DWORD_PTR>(&Trampoline),
                                       reinterpret_cast<DWORD_PTR>(context), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        // On failure no map entry refers to the context, so it is freed here.
        delete context;
        return result;
    }
    *input = reinterpret_cast<MidiHandle>(handle);
    // The map only lets MidiInClose find the context and free it; the trampoline never looks it
    // up.
    std::lock_guard<std::mutex> hold(g_contextLock);
    Contexts()[*input] = context;
    return result;
}

std::uint32_t MidiInPrepareHeader(MidiHandle input, MidiBuffer* buffer) {
    if (buffer == nullptr) return kMidiInvalidParam;
    MIDIHDR* header = HeaderOf(buffer);
    // Zeroing clears the flags and fields left over from any earlier use. dwUser then carries the
    // buffer's address so the trampoline can get back to it.
    std::memset(header, 0, sizeof(MIDIHDR));
    header->lpData = reinterpret_cast<LPSTR>(buffer->data);
    header->dwBufferLength = buffer->length;
    header->dwUser = reinterpret_cast<DWORD_PTR>(buffer);
    return midiInPrepareHeader(In(input), header, sizeof(MIDIHDR));
}

std::uint32_t MidiInAddBuffer(MidiHandle input, MidiBuffer* buffer) {
    if (buffer == nullptr) return kMidiInvalidParam;
    return midiInAddBuffer(In(input), HeaderOf(buffer), sizeof(MIDIHDR));
}

std::uint32_t MidiInStart(MidiHandle input) { return midiInStart(In(input)); }
std::uint32_t MidiInStop(MidiHandle input) { return midiInStop(In(input)); }
std::uint32_t MidiInReset(MidiHandle input) { return midiInReset(In(input)); }

std::uint32_t MidiInUnprepareHeader(MidiHandle input, MidiBuffer* buffer) {
    if (buffer == nullptr) return kMidiInvalidParam;
    return midiInUnprepareHeader(In(input), HeaderOf(buffer), sizeof(MIDIHDR));
}

// The context is freed only after a successful close; if the close fails, the port stays open and
// may still call the trampoline with it.
std::uint32_t MidiInClose(MidiHandle input) {
    const MMRESULT result = midiInClose(In(input));
    if (result == MMSYSERR_NOERROR) {
        std::lock_guard<std::mutex> hold(g_contextLock);
        auto found = Contexts().find(input);
        if (found != Contexts().end()) {
            delete found->second;
            Contexts().erase(found);
        }
    }
    return result;
}

std::uint32_t MidiOutOpen(MidiHandle* output, std::uint32_t device) {
    if (output == nullptr) return kMidiInvalidParam;
    *output = 0;
    HMIDIOUT handle = nullptr;
    // kMidiMapper is turned into MIDI_MAPPER, and every other value passes through as a device
    // number. Outputs take no callback, so they have no context.
    const MMRESULT result = midiOutOpen(&handle, device == kMidiMapper ? MIDI_MAPPER : device, 0, 0, CALLBACK_NULL);
    if (result == MMSYSERR_NOERROR) *output = reinterpret_cast<MidiHandle>(handle);
    return result;
}

std::uint32_t MidiOutShortMsg(MidiHandle output, std::uint32_t message) {
    return midiOutShortMsg(Out(output), message);
}

std::uint32_t MidiOutClose(MidiHandle output) { return midiOutClose(Out(output)); }

}  // namespace platform
