// The front watcher's hook (front_watch.cpp): loaded by the system into every
// process of the watched Wine desktop whose thread takes a message from its
// queue, it records each key message a thread takes for good (not one only
// looked at) in the watcher's shared block, so that the watcher knows a key
// it gave has reached a thread rather than guess it from what the screen
// shows.
#include "front_watch_keys.h"

namespace {

frontwatch::TakenKeys* Shared() {
    static frontwatch::TakenKeys* shared = [] {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, frontwatch::kTakenKeysName);
        if (!mapping) return static_cast<frontwatch::TakenKeys*>(nullptr);
        // The view stays for the life of the process; the handle is not
        // needed once it stands.
        void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(frontwatch::TakenKeys));
        CloseHandle(mapping);
        return static_cast<frontwatch::TakenKeys*>(view);
    }();
    return shared;
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK TakenKeyHook(int code, WPARAM removal, LPARAM parameter) {
    if (code == HC_ACTION && removal == PM_REMOVE) {
        const MSG* message = reinterpret_cast<const MSG*>(parameter);
        if (IsKeyMessage(message->message)) {
            if (frontwatch::TakenKeys* shared = Shared()) {
                const LONG number = InterlockedIncrement(&shared->next) - 1;
                frontwatch::TakenKey& entry = shared->keys[number % frontwatch::kRing];
                entry.message = message->message;
                entry.key = static_cast<DWORD>(message->wParam);
                entry.thread = GetCurrentThreadId();
                entry.tag = static_cast<ULONG_PTR>(GetMessageExtraInfo());
                entry.window[0] = L'\0';
                if (HWND root = message->hwnd ? GetAncestor(message->hwnd, GA_ROOT) : nullptr)
                    GetWindowTextW(root, entry.window, 64);
                InterlockedExchange(&entry.ready, number + 1);
            }
        }
    }
    return CallNextHookEx(nullptr, code, removal, parameter);
}
