// Windows side of the text recognition: the steps of one recognition through
// the Windows Runtime, bound at run time through combase.dll and SHCore.dll.
// platform/text_recognition.h is the interface the program uses; the steps
// are declared here so that the Windows tests can run them one by one against
// objects of their own.
//
// Cached for the rest of the run: the seven entry points, the four activation
// factories and the engine's largest image size. The entry points load under
// one lock; the factories are activated outside it and published under it, so
// an activation that blocks holds up no other recognition. A failed load is
// tried again by the next recognition.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/win32/com_support.h"
#include "platform/win32/winrt_ocr_interfaces.h"

namespace platform::win32 {

// The Windows Runtime entry points, in the order in which they are looked up
// and checked.
struct WinRTFunctionTable {
    HRESULT(WINAPI* WindowsCreateString)(LPCWSTR text, UINT32 length, HSTRING* string) = nullptr;
    HRESULT(WINAPI* WindowsDeleteString)(HSTRING string) = nullptr;
    HRESULT(WINAPI* RoGetActivationFactory)(HSTRING classId, REFIID iid, void** factory) = nullptr;
    PCWSTR(WINAPI* WindowsGetStringRawBuffer)(HSTRING string, UINT32* length) = nullptr;
    HRESULT(WINAPI* CreateRandomAccessStreamOnFile)(PCWSTR path, DWORD mode, REFIID iid, void** stream) = nullptr;
    HRESULT(WINAPI* CreateRandomAccessStreamOverStream)(IStream* stream, INT32 options, REFIID iid,
                                                        void** randomAccessStream) = nullptr;
    HRESULT(WINAPI* RoInitialize)(INT32 initType) = nullptr;
};

// The four activation factories, all present or all empty.
struct OcrFactorySet {
    winrt::ILanguageFactory* language = nullptr;
    winrt::IBitmapDecoderStatics* decoder = nullptr;
    winrt::IOcrEngineStatics* engine = nullptr;
    winrt::IGlobalizationPreferencesStatics* preferences = nullptr;
};

// How long an asynchronous operation may run before it is cancelled, and how
// often its state is read meanwhile.
constexpr std::int64_t kAsyncOperationLimitMs = 5000;
constexpr std::int64_t kAsyncPollMs = 10;

// Loads combase.dll and SHCore.dll from the system folder, looks up the seven
// entry points and, when all are there, initialises the Windows Runtime for
// the process (multithreaded, once). True once loaded.
bool LoadWinRTFunctions();

// The loaded entry points (all empty before LoadWinRTFunctions succeeded).
const WinRTFunctionTable& WinRTFunctions();

// Owns one HSTRING made through the loaded entry points.
class HString {
public:
    HString() = default;
    ~HString() { Reset(); }
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    HSTRING Get() const { return s_; }
    HSTRING* Out() {
        Reset();
        return &s_;
    }
    void Reset();
    // The characters up to the first zero.
    std::u16string Text() const;

private:
    HSTRING s_ = nullptr;
};

// WindowsCreateString over the text; its HRESULT.
HRESULT CreateHString(std::u16string_view text, HString& string);

// RoGetActivationFactory for the class name and the interface id in text
// form; its HRESULT. Success is judged by whether `factory` was set.
HRESULT GetActivationFactory(std::u16string_view className, std::u16string_view interfaceId, void** factory);

// Obtains the four factories when they are not cached (all four, in their
// order, without holding the cache's lock; kept only when all four arrived,
// and when two workers activate at once, the set published first stays) and
// gives the caller a reference to each. False when the Windows Runtime or one
// factory is missing.
bool TakeOcrFactories(ComRef<winrt::ILanguageFactory>& language, ComRef<winrt::IBitmapDecoderStatics>& decoder,
                      ComRef<winrt::IOcrEngineStatics>& engine,
                      ComRef<winrt::IGlobalizationPreferencesStatics>& preferences);

// Waits for an asynchronous operation: its result, or nothing when it ends
// as cancelled or failed, completes without a result, or still runs after
// kAsyncOperationLimitMs (it is then cancelled). The operation is released
// either way.
template <class TResult>
bool AwaitAsyncOperation(ComRef<winrt::IAsyncOperationOf<TResult*>>& operation, ComRef<TResult>& result);

// The bitmap as an in-memory BMP file (file header, 32-bit pixels, bottom
// row first), positioned at its start; empty when it cannot be made.
void EncodeBitmapAsBmp(HBITMAP bitmap, ComRef<IStream>& stream);

// The bitmap as a random-access stream over an in-memory BMP file; false
// when the Windows Runtime is missing or a step fails.
bool BitmapToRandomAccessStream(HBITMAP bitmap, ComRef<winrt::IRandomAccessStream>& stream);

// The recognised text of the encoded image in the stream.
std::u16string RecognizeText(winrt::IRandomAccessStream* stream);

// The engine's largest image width and height, 0 until a recognition read it.
std::uint32_t OcrMaxImageDimension();

// Test control. Uses the given entry points as if they were loaded (the
// activation then reaches the test's own objects), or, with an empty table,
// forgets the entry points; either way the factories are released and the
// largest image size forgotten.
void SetWinRTFunctionsForTest(const WinRTFunctionTable& table);

// ---- Template implementation ----------------------------------------------

namespace winrt_detail {
// Polls the operation's state until it leaves Started or the limit passes;
// cancels it then. True when it completed.
bool WaitForCompletion(IInspectable* operation);
}  // namespace winrt_detail

template <class TResult>
bool AwaitAsyncOperation(ComRef<winrt::IAsyncOperationOf<TResult*>>& operation, ComRef<TResult>& result) {
    result.Reset();
    if (!operation) return false;
    const bool completed = winrt_detail::WaitForCompletion(operation.Get());
    if (completed) operation->GetResults(result.Out());
    operation.Reset();
    return static_cast<bool>(result);
}

}  // namespace platform::win32
