// A stand-in for the Windows multimedia library (winmm.dll), for the smoke run
// of VDJvlt under Wine (scripts/vdjvlt-smoke.sh), where no MIDI device
// exists: it offers one MIDI input and one MIDI output named "loopMIDI Port",
// as the loopMIDI driver does, and behaves as winmm does towards the program
// (prepared buffers queued and handed back through the callback, a reset
// that returns them all, a close refused while buffers are queued). Nothing
// arrives on the input, but for the soak run's feed (below). The names of the
// device calls (not the buffer and timer calls) are written one a line to
// "winmm-calls.txt" beside it, so the script can tell how far the program has
// come.
//
// The soak run's feed (scripts/smoke/soak.sh): when "winmm-feed.syx" lies
// beside the library (messages from F0 to F7 back to back, as the program's
// traffic log writes them), the started input plays it into the queued
// buffers once "winmm-feed-go" appears beside it, one message every
// VDJVLT_FEED_GAP_US microseconds (1,000 when unset), each through the callback
// on the driver's thread as a driver would; a message that finds no buffer
// queued within 100 ms is lost, and a line "lost" gives its number and the
// callbacks then still waiting on the driver's thread (each holds a buffer
// that the program has not seen yet). Every VDJVLT_FEED_STRETCH messages (10,000)
// it appends to "winmm-feed.txt" a line with the messages delivered and lost
// so far, the process's working set, handles and threads; it starts with the
// performance counter's frequency and ends with "done". The performance
// counter's reading right before the callback of each message that carries a
// song's title ("<TI:Title " and its number) goes to "winmm-feed-times.txt". Wine prefers this file beside the program to its
// own library when told so (WINEDLLOVERRIDES="winmm=n,b"); the script checks
// that it exports every winmm function the program imports.
//
// The winmm headers are not included: they declare these functions as
// imports. The types below are winmm's own layouts, byte-packed as the
// system's multimedia headers declare them: MIDIHDR is 112 bytes in a 64-bit
// program, not the 120 that natural alignment would make, and the program
// passes that size to midiInPrepareHeader and midiInAddBuffer (see
// https://docs.rs/windows-sys/0.36.1/windows_sys/Win32/Media/Audio/struct.MIDIHDR.html,
// generated from the Windows SDK: #[repr(C, packed(1))], and
// https://learn.microsoft.com/en-us/windows/win32/api/mmeapi/nf-mmeapi-midiinprepareheader:
// cbmh is the size of the MIDIHDR structure).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "standin_file.h"

namespace {

using MMRESULT = UINT;
constexpr MMRESULT kNoError = 0;
constexpr MMRESULT kBadDeviceId = 2;
constexpr MMRESULT kInvalidHandle = 5;
constexpr MMRESULT kInvalidParameter = 11;
constexpr MMRESULT kUnprepared = 64;      // MIDIERR_UNPREPARED
constexpr MMRESULT kStillPlaying = 65;    // MIDIERR_STILLPLAYING

constexpr UINT kMimOpen = 0x3C1, kMimClose = 0x3C2, kMimLongData = 0x3C4;
constexpr DWORD kHeaderDone = 1, kHeaderPrepared = 2, kHeaderInQueue = 4;
constexpr DWORD kCallbackTypeMask = 0x70000, kCallbackFunction = 0x30000;

#pragma pack(push, 1)
struct MidiHeader {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MidiHeader* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};

struct MidiInCaps {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    WCHAR szPname[32];
    DWORD dwSupport;
};

struct MidiOutCaps {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    WCHAR szPname[32];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
#pragma pack(pop)
// Twelve pointer-sized members and four DWORDs, without padding.
static_assert(sizeof(MidiHeader) == 12 * sizeof(void*) + 4 * sizeof(DWORD), "MIDIHDR is byte-packed");

using MidiCallback = void(CALLBACK*)(void* handle, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                     DWORD_PTR param2);

constexpr wchar_t kPortName[] = L"loopMIDI Port";

// The driver's thread: the program's callback runs there, one call at a time,
// as a driver calls it.
class DriverThread {
public:
    void Post(std::function<void()> call) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        calls_.push_back(std::move(call));
        wake_.notify_all();
    }
    // The calls posted and not yet run, the one running included.
    std::size_t Pending() {
        std::unique_lock<std::mutex> hold(lock_);
        return calls_.size() + (busy_ ? 1 : 0);
    }
    // Returns once every call posted so far has run.
    void Drain() {
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [this] { return calls_.empty() && !busy_; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [this] { return !calls_.empty(); });
            std::function<void()> call = std::move(calls_.front());
            calls_.pop_front();
            busy_ = true;
            hold.unlock();
            call();
            hold.lock();
            busy_ = false;
            done_.notify_all();
        }
    }
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>> calls_;
    bool busy_ = false;
    std::thread thread_;
};

DriverThread& Driver() {
    static auto* driver = new DriverThread;  // lives until the process ends
    return *driver;
}

struct Input {
    MidiCallback callback = nullptr;
    DWORD_PTR instance = 0;
    std::mutex lock;
    std::condition_variable bufferQueued;
    std::deque<MidiHeader*> queued;
    bool feeding = false;
};

struct Output {
    int unused = 0;
};

void Notify(Input* input, UINT message, DWORD_PTR param1) {
    if (!input->callback) return;
    Driver().Post([input, message, param1] { input->callback(input, message, input->instance, param1, 0); });
}

void Record(const char* call) { standin::AppendBesideLibrary(L"winmm-calls.txt", std::string(call) + "\n"); }

void CopyName(WCHAR (&target)[32]) {
    for (std::size_t i = 0; i < sizeof kPortName / sizeof kPortName[0]; ++i) target[i] = kPortName[i];
}

// ---- The soak run's feed ----------------------------------------------------------

std::vector<std::string> ReadFeed() {
    std::vector<std::string> messages;
    const HANDLE file = CreateFileW(standin::BesideLibrary(L"winmm-feed.syx").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return messages;
    std::string bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != 0xF7) continue;
        messages.push_back(bytes.substr(start, i + 1 - start));
        start = i + 1;
    }
    return messages;
}

long EnvironmentNumber(const wchar_t* name, long fallback) {
    wchar_t value[32];
    const DWORD n = GetEnvironmentVariableW(name, value, 32);
    if (n == 0 || n >= 32) return fallback;
    const long number = std::wcstol(value, nullptr, 10);
    return number > 0 ? number : fallback;
}

long ProcessThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// The handles this process holds, from the system's list of every process's
// handles (NtQuerySystemInformation, SystemHandleInformation), which Wine
// keeps too; GetProcessHandleCount when the list cannot be read (Wine 8
// answers it with 0).
long ProcessHandles() {
    struct HandleEntry {
        ULONG ownerProcess;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ULONG access;
    };
    struct HandleList {
        ULONG count;
        HandleEntry entries[1];
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    constexpr ULONG kSystemHandleInformation = 16;
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    std::vector<unsigned char> room(1 << 20);
    for (int attempt = 0; query != nullptr && attempt < 6; ++attempt, room.resize(room.size() * 2)) {
        ULONG needed = 0;
        if (query(kSystemHandleInformation, room.data(), static_cast<ULONG>(room.size()), &needed) != 0) continue;
        const auto* list = reinterpret_cast<const HandleList*>(room.data());
        long own = 0;
        for (ULONG i = 0; i < list->count; ++i) own += list->entries[i].ownerProcess == GetCurrentProcessId() ? 1 : 0;
        return own;
    }
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    return static_cast<long>(handles);
}

std::string ProgressLine(std::size_t delivered, std::size_t lost) {
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    const long handles = ProcessHandles();
    return "delivered " + std::to_string(delivered) + " lost " + std::to_string(lost) + " working_set_kb " +
           std::to_string(memory.WorkingSetSize / 1024) + " handles " + std::to_string(handles) + " threads " +
           std::to_string(ProcessThreads()) + "\n";
}

// The number after "<TI:Title " in a message, or -1.
long long TitleNumber(const std::string& message) {
    const std::size_t at = message.find("<TI:Title ");
    if (at == std::string::npos) return -1;
    long long number = 0;
    for (std::size_t i = at + 10; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i) {
        number = number * 10 + (message[i] - '0');
    }
    return number;
}

bool IsLinkMessage(const std::string& message) {
    return message.size() == 6 && message.compare(0, 4, "\xF0\x21\x3F\x11") == 0 &&
           (message[4] == 0x01 || message[4] == 0x02);
}

void Feed(Input* input) {
    const std::vector<std::string> messages = ReadFeed();
    while (!standin::ExistsBesideLibrary(L"winmm-feed-go")) Sleep(50);
    const long gapUs = EnvironmentNumber(L"VDJVLT_FEED_GAP_US", 1000);
    const long stretch = EnvironmentNumber(L"VDJVLT_FEED_STRETCH", 10000);
    LARGE_INTEGER frequency, start;
    QueryPerformanceFrequency(&frequency);
    standin::AppendBesideLibrary(L"winmm-feed.txt", "frequency " + std::to_string(frequency.QuadPart) + "\n");
    std::string times;
    std::size_t delivered = 0, lost = 0;
    QueryPerformanceCounter(&start);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const LONGLONG due = start.QuadPart + static_cast<LONGLONG>(i) * gapUs * frequency.QuadPart / 1000000;
        for (LARGE_INTEGER now; QueryPerformanceCounter(&now), now.QuadPart < due;) std::this_thread::yield();
        MidiHeader* header = nullptr;
        {
            std::unique_lock<std::mutex> hold(input->lock);
            if (input->bufferQueued.wait_for(hold, std::chrono::milliseconds(100),
                                             [input] { return !input->queued.empty(); })) {
                header = input->queued.front();
                input->queued.pop_front();
            }
        }
        if (header == nullptr) {
            ++lost;
            // Where the buffers were: each callback still waiting on the
            // driver's thread holds one; the others were with the program,
            // handed back and not yet queued again.
            standin::AppendBesideLibrary(L"winmm-feed.txt", "lost " + std::to_string(i) + " callbacks_pending " +
                                                                std::to_string(Driver().Pending()) + "\n");
        } else {
            const std::string& message = messages[i];
            const DWORD n = static_cast<DWORD>(std::min<std::size_t>(message.size(), header->dwBufferLength));
            std::memcpy(header->lpData, message.data(), n);
            header->dwBytesRecorded = n;
            header->dwFlags = (header->dwFlags & ~kHeaderInQueue) | kHeaderDone;
            const long long title = TitleNumber(message);
            Driver().Post([input, header, title, &times] {
                if (title >= 0) {
                    LARGE_INTEGER now;
                    QueryPerformanceCounter(&now);
                    times += std::to_string(title) + "\t" + std::to_string(now.QuadPart) + "\n";
                }
                input->callback(input, kMimLongData, input->instance, reinterpret_cast<DWORD_PTR>(header), 0);
            });
            ++delivered;
            // VirtualDJ started or stopped the device: the program takes a
            // second or more to settle, and VirtualDJ sends on after that.
            if (IsLinkMessage(message)) {
                Driver().Drain();
                Sleep(2500);
                LARGE_INTEGER now;
                QueryPerformanceCounter(&now);
                start.QuadPart = now.QuadPart - static_cast<LONGLONG>(i + 1) * gapUs * frequency.QuadPart / 1000000;
            }
        }
        if ((i + 1) % static_cast<std::size_t>(stretch) == 0 || i + 1 == messages.size()) {
            Driver().Drain();
            times += "--\n";
            standin::AppendBesideLibrary(L"winmm-feed-times.txt", times);
            times.clear();
            standin::AppendBesideLibrary(L"winmm-feed.txt", ProgressLine(delivered, lost));
        }
    }
    standin::AppendBesideLibrary(L"winmm-feed.txt", "done\n");
}

}  // namespace

extern "C" {

// ---- Input -------------------------------------------------------------------

__declspec(dllexport) UINT WINAPI midiInGetNumDevs() {
    Record("midiInGetNumDevs");
    return 1;
}

__declspec(dllexport) MMRESULT WINAPI midiInGetDevCapsW(UINT_PTR device, MidiInCaps* caps, UINT size) {
    Record("midiInGetDevCapsW");
    if (device != 0) return kBadDeviceId;
    if (!caps || size < sizeof(MidiInCaps)) return kInvalidParameter;
    *caps = MidiInCaps{};
    CopyName(caps->szPname);
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiInOpen(void** handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                                                 DWORD flags) {
    Record("midiInOpen");
    if (!handle) return kInvalidParameter;
    if (device != 0) return kBadDeviceId;
    auto* input = new Input;
    if ((flags & kCallbackTypeMask) == kCallbackFunction) {
        input->callback = reinterpret_cast<MidiCallback>(callback);
        input->instance = instance;
    }
    *handle = input;
    Notify(input, kMimOpen, 0);
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiInPrepareHeader(void* handle, MidiHeader* header, UINT size) {
    if (!handle) return kInvalidHandle;
    if (!header || size < sizeof(MidiHeader)) return kInvalidParameter;
    header->dwFlags |= kHeaderPrepared;
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiInUnprepareHeader(void* handle, MidiHeader* header, UINT size) {
    if (!handle) return kInvalidHandle;
    if (!header || size < sizeof(MidiHeader)) return kInvalidParameter;
    if (header->dwFlags & kHeaderInQueue) return kStillPlaying;
    header->dwFlags &= ~kHeaderPrepared;
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiInAddBuffer(void* handle, MidiHeader* header, UINT size) {
    auto* input = static_cast<Input*>(handle);
    if (!input) return kInvalidHandle;
    if (!header || size < sizeof(MidiHeader)) return kInvalidParameter;
    if (!(header->dwFlags & kHeaderPrepared)) return kUnprepared;
    {
        std::lock_guard<std::mutex> hold(input->lock);
        header->dwFlags = (header->dwFlags | kHeaderInQueue) & ~kHeaderDone;
        header->dwBytesRecorded = 0;
        input->queued.push_back(header);
    }
    input->bufferQueued.notify_all();
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiInStart(void* handle) {
    auto* input = static_cast<Input*>(handle);
    if (!input) return kInvalidHandle;
    bool feed = false;
    {
        std::lock_guard<std::mutex> hold(input->lock);
        feed = !input->feeding && input->callback && standin::ExistsBesideLibrary(L"winmm-feed.syx");
        input->feeding = input->feeding || feed;
    }
    // The feed ends with the process; the input is not closed before it.
    if (feed) std::thread(Feed, input).detach();
    return kNoError;
}
__declspec(dllexport) MMRESULT WINAPI midiInStop(void* handle) { return handle ? kNoError : kInvalidHandle; }

// Every queued buffer comes back, empty and done, before the reset returns.
__declspec(dllexport) MMRESULT WINAPI midiInReset(void* handle) {
    auto* input = static_cast<Input*>(handle);
    if (!input) return kInvalidHandle;
    std::deque<MidiHeader*> returned;
    {
        std::lock_guard<std::mutex> hold(input->lock);
        returned.swap(input->queued);
    }
    for (MidiHeader* header : returned) {
        header->dwFlags = (header->dwFlags & ~kHeaderInQueue) | kHeaderDone;
        header->dwBytesRecorded = 0;
        Notify(input, kMimLongData, reinterpret_cast<DWORD_PTR>(header));
    }
    Driver().Drain();
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiInClose(void* handle) {
    Record("midiInClose");
    auto* input = static_cast<Input*>(handle);
    if (!input) return kInvalidHandle;
    {
        std::lock_guard<std::mutex> hold(input->lock);
        if (!input->queued.empty()) return kStillPlaying;
    }
    Notify(input, kMimClose, 0);
    Driver().Drain();
    delete input;
    return kNoError;
}

// ---- Output ------------------------------------------------------------------

__declspec(dllexport) UINT WINAPI midiOutGetNumDevs() { return 1; }

__declspec(dllexport) MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR device, MidiOutCaps* caps, UINT size) {
    if (device != 0) return kBadDeviceId;
    if (!caps || size < sizeof(MidiOutCaps)) return kInvalidParameter;
    *caps = MidiOutCaps{};
    CopyName(caps->szPname);
    caps->wTechnology = 1;  // a MIDI port
    caps->wChannelMask = 0xFFFF;
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiOutOpen(void** handle, UINT device, DWORD_PTR, DWORD_PTR, DWORD) {
    Record("midiOutOpen");
    if (!handle) return kInvalidParameter;
    if (device != 0) return kBadDeviceId;
    *handle = new Output;
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiOutShortMsg(void* handle, DWORD) { return handle ? kNoError : kInvalidHandle; }

__declspec(dllexport) MMRESULT WINAPI midiOutUnprepareHeader(void* handle, MidiHeader* header, UINT size) {
    if (!handle) return kInvalidHandle;
    if (!header || size < sizeof(MidiHeader)) return kInvalidParameter;
    header->dwFlags &= ~kHeaderPrepared;
    return kNoError;
}

__declspec(dllexport) MMRESULT WINAPI midiOutReset(void* handle) { return handle ? kNoError : kInvalidHandle; }

__declspec(dllexport) MMRESULT WINAPI midiOutClose(void* handle) {
    Record("midiOutClose");
    if (!handle) return kInvalidHandle;
    delete static_cast<Output*>(handle);
    return kNoError;
}

// ---- Timers --------------------------------------------------------------------

__declspec(dllexport) DWORD WINAPI timeGetTime() { return GetTickCount(); }
__declspec(dllexport) MMRESULT WINAPI timeBeginPeriod(UINT) { return kNoError; }
__declspec(dllexport) MMRESULT WINAPI timeEndPeriod(UINT) { return kNoError; }

}  // extern "C"
