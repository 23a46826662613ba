// Windows side of the text recognition: Windows.Media.Ocr through the Windows
// Runtime, reached through entry points looked up at run time, so that the
// program imports neither combase.dll nor SHCore.dll and starts where they or
// the text recognition are missing.
#include "platform/win32/text_recognition_win32.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/text_recognition.h"
#include "platform/win32/run_time_functions.h"

namespace platform::win32 {
namespace {

using namespace winrt;

// What outlives a recognition. Written under `lock`; `loaded` is set last, so
// a thread that sees it set may use the table without the lock.
struct Cache {
    std::mutex lock;
    WinRTFunctionTable table;
    std::atomic<bool> loaded{false};
    bool initialised = false;  // RoInitialize ran in this process
    OcrFactorySet factories;
    std::atomic<std::uint32_t> maxImageDimension{0};
};

Cache& C() {
    static Cache* cache = new Cache;  // never destroyed: late workers may still read it
    return *cache;
}

template <class T>
void ReleaseOne(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

void ReleaseFactories(OcrFactorySet& f) {
    ReleaseOne(f.language);
    ReleaseOne(f.decoder);
    ReleaseOne(f.engine);
    ReleaseOne(f.preferences);
}

bool LoadUnderLock(Cache& c) {
    if (c.loaded.load(std::memory_order_acquire)) return true;
    // From the system folder only; both stay loaded for the life of the process.
    HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!combase) return false;
    WinRTFunctionTable t;
    t.WindowsCreateString = LookUpFunction<decltype(t.WindowsCreateString)>(combase, "WindowsCreateString");
    t.WindowsDeleteString = LookUpFunction<decltype(t.WindowsDeleteString)>(combase, "WindowsDeleteString");
    t.RoGetActivationFactory = LookUpFunction<decltype(t.RoGetActivationFactory)>(combase, "RoGetActivationFactory");
    t.WindowsGetStringRawBuffer =
        LookUpFunction<decltype(t.WindowsGetStringRawBuffer)>(combase, "WindowsGetStringRawBuffer");
    t.RoInitialize = LookUpFunction<decltype(t.RoInitialize)>(combase, "RoInitialize");
    HMODULE shcore = LoadLibraryExW(L"SHCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shcore) return false;
    t.CreateRandomAccessStreamOnFile =
        LookUpFunction<decltype(t.CreateRandomAccessStreamOnFile)>(shcore, "CreateRandomAccessStreamOnFile");
    t.CreateRandomAccessStreamOverStream =
        LookUpFunction<decltype(t.CreateRandomAccessStreamOverStream)>(shcore, "CreateRandomAccessStreamOverStream");
    // All seven are needed, also the one no step calls.
    if (!t.WindowsCreateString || !t.WindowsDeleteString || !t.RoGetActivationFactory ||
        !t.WindowsGetStringRawBuffer || !t.CreateRandomAccessStreamOnFile || !t.CreateRandomAccessStreamOverStream ||
        !t.RoInitialize) {
        return false;
    }
    c.table = t;
    if (!c.initialised) {
        constexpr INT32 kMultithreaded = 1;
        c.table.RoInitialize(kMultithreaded);  // never undone; its result does not matter
        c.initialised = true;
    }
    c.loaded.store(true, std::memory_order_release);
    return true;
}

// Creates a Language from a tag; empty when that fails.
void CreateLanguage(ILanguageFactory* factory, std::u16string_view tag, ComRef<ILanguage>& language) {
    language.Reset();
    HString string;
    CreateHString(tag, string);
    if (string.Get()) factory->CreateLanguage(string.Get(), language.Out());
}

// The recognition language: the last of the user's profile languages that the
// engine supports, as the Language reads its tag back; "" for none.
std::u16string RecognitionLanguage(ILanguageFactory* languages, IOcrEngineStatics* engine,
                                   IGlobalizationPreferencesStatics* preferences) {
    ComRef<IVectorViewOf<HSTRING>> list;
    preferences->get_Languages(list.Out());
    if (!list) return u"";
    UINT32 size = 0;
    list->get_Size(&size);
    std::vector<ProfileLanguage> profile;
    for (UINT32 i = 0; i < size; ++i) {
        HString tag;
        list->GetAt(i, tag.Out());
        if (!tag.Get()) continue;
        ComRef<ILanguage> language;
        CreateLanguage(languages, tag.Text(), language);
        if (!language) continue;
        boolean supported = 0;
        engine->IsLanguageSupported(language.Get(), &supported);
        if (!supported) continue;
        HString readBack;
        language->get_LanguageTag(readBack.Out());
        profile.push_back({readBack.Text(), !readBack.Text().empty()});
    }
    return ChooseRecognitionLanguage(profile);
}

}  // namespace

// ---- Entry points and strings -----------------------------------------------

bool LoadWinRTFunctions() {
    Cache& c = C();
    if (c.loaded.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(c.lock);
    return LoadUnderLock(c);
}

const WinRTFunctionTable& WinRTFunctions() { return C().table; }

void HString::Reset() {
    if (s_ && C().table.WindowsDeleteString) C().table.WindowsDeleteString(s_);
    s_ = nullptr;
}

std::u16string HString::Text() const {
    if (!s_ || !C().table.WindowsGetStringRawBuffer) return u"";
    UINT32 length = 0;
    const PCWSTR raw = C().table.WindowsGetStringRawBuffer(s_, &length);
    if (!raw) return u"";
    std::u16string text;
    for (UINT32 i = 0; i < length && raw[i] != L'\0'; ++i) text += static_cast<char16_t>(raw[i]);
    return text;
}

HRESULT CreateHString(std::u16string_view text, HString& string) {
    if (!C().table.WindowsCreateString) return E_FAIL;
    return C().table.WindowsCreateString(reinterpret_cast<LPCWSTR>(text.data()), static_cast<UINT32>(text.size()),
                                         string.Out());
}

HRESULT GetActivationFactory(std::u16string_view className, std::u16string_view interfaceId, void** factory) {
    *factory = nullptr;
    if (!C().table.RoGetActivationFactory) return E_FAIL;
    HString name;
    CreateHString(className, name);
    IID iid{};
    const std::wstring idText = Wide(interfaceId);
    if (FAILED(CLSIDFromString(idText.c_str(), &iid))) return E_INVALIDARG;
    return C().table.RoGetActivationFactory(name.Get(), iid, factory);
}

namespace {

bool Complete(const OcrFactorySet& f) { return f.language && f.decoder && f.engine && f.preferences; }

// A reference of the caller's to each factory of a complete set (under the lock).
OcrFactorySet AddRefAll(const OcrFactorySet& f) {
    f.language->AddRef();
    f.decoder->AddRef();
    f.engine->AddRef();
    f.preferences->AddRef();
    return f;
}

// The four activations, in their order; a set with one missing is released
// whole, so nothing half-obtained is kept.
OcrFactorySet ActivateFactories() {
    OcrFactorySet fresh;
    GetActivationFactory(reinterpret_cast<const char16_t*>(kLanguageClass),
                         reinterpret_cast<const char16_t*>(kLanguageFactoryId),
                         reinterpret_cast<void**>(&fresh.language));
    GetActivationFactory(reinterpret_cast<const char16_t*>(kBitmapDecoderClass),
                         reinterpret_cast<const char16_t*>(kBitmapDecoderStaticsId),
                         reinterpret_cast<void**>(&fresh.decoder));
    GetActivationFactory(reinterpret_cast<const char16_t*>(kOcrEngineClass),
                         reinterpret_cast<const char16_t*>(kOcrEngineStaticsId),
                         reinterpret_cast<void**>(&fresh.engine));
    GetActivationFactory(reinterpret_cast<const char16_t*>(kGlobalizationPreferencesClass),
                         reinterpret_cast<const char16_t*>(kGlobalizationPreferencesStaticsId),
                         reinterpret_cast<void**>(&fresh.preferences));
    if (!Complete(fresh)) ReleaseFactories(fresh);
    return fresh;
}

}  // namespace

bool TakeOcrFactories(ComRef<ILanguageFactory>& language, ComRef<IBitmapDecoderStatics>& decoder,
                      ComRef<IOcrEngineStatics>& engine, ComRef<IGlobalizationPreferencesStatics>& preferences) {
    Cache& c = C();
    OcrFactorySet mine;  // the caller's references
    {
        std::lock_guard<std::mutex> lock(c.lock);
        if (!LoadUnderLock(c)) return false;
        if (Complete(c.factories)) mine = AddRefAll(c.factories);
    }
    if (!Complete(mine)) {
        // The activations run without the lock: one that blocks holds up
        // only its own worker, never a later recognition.
        OcrFactorySet fresh = ActivateFactories();
        if (!Complete(fresh)) return false;
        std::lock_guard<std::mutex> lock(c.lock);
        if (Complete(c.factories)) {
            // Another worker published its set meanwhile: that one stays.
            ReleaseFactories(fresh);
        } else {
            c.factories = fresh;
        }
        mine = AddRefAll(c.factories);
    }
    *language.Out() = mine.language;
    *decoder.Out() = mine.decoder;
    *engine.Out() = mine.engine;
    *preferences.Out() = mine.preferences;
    if (c.maxImageDimension.load() == 0) {
        UINT32 dimension = 0;
        mine.engine->get_MaxImageDimension(&dimension);
        c.maxImageDimension.store(dimension);
    }
    return true;
}

std::uint32_t OcrMaxImageDimension() { return C().maxImageDimension.load(); }

namespace winrt_detail {

bool WaitForCompletion(IInspectable* operation) {
    ComRef<IAsyncInfo> info;
    operation->QueryInterface(kIidAsyncInfo, info.OutVoid());
    if (!info) return false;
    const std::int64_t deadline = platform::NowMs() + kAsyncOperationLimitMs;
    INT32 status = kAsyncStarted;
    for (;;) {
        if (FAILED(info->get_Status(&status))) return false;
        if (status != kAsyncStarted) break;
        if (platform::NowMs() >= deadline) {
            // Still running at the limit: it is given up, never waited for
            // without end.
            info->Cancel();
            return false;
        }
        platform::SleepMs(kAsyncPollMs);
    }
    return status == kAsyncCompleted;
}

}  // namespace winrt_detail

// ---- The image ----------------------------------------------------------------

void EncodeBitmapAsBmp(HBITMAP bitmap, ComRef<IStream>& stream) {
    stream.Reset();
    BITMAP size{};
    if (!bitmap || GetObjectW(bitmap, sizeof(size), &size) == 0 || size.bmWidth <= 0 || size.bmHeight <= 0) return;
    const std::uint64_t pixelBytes =
        static_cast<std::uint64_t>(size.bmWidth) * static_cast<std::uint64_t>(size.bmHeight) * 4u;
    const std::uint64_t fileBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + pixelBytes;
    // The file header holds the size in 32 bits.
    if (fileBytes > 0xFFFFFFFFull) return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.bmWidth;
    info.bmiHeader.biHeight = size.bmHeight;  // bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(pixelBytes));
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.data(), &info,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != size.bmHeight) return;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = static_cast<DWORD>(fileBytes);
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    ComRef<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Out())) || !memory) return;
    ULONG written = 0;
    if (FAILED(memory->Write(&file, sizeof(file), &written)) ||
        FAILED(memory->Write(&info.bmiHeader, sizeof(info.bmiHeader), &written)) ||
        FAILED(memory->Write(pixels.data(), static_cast<ULONG>(pixels.size()), &written))) {
        return;
    }
    LARGE_INTEGER start{};
    if (FAILED(memory->Seek(start, STREAM_SEEK_SET, nullptr))) return;
    *stream.Out() = memory.Release();
}

bool BitmapToRandomAccessStream(HBITMAP bitmap, ComRef<IRandomAccessStream>& stream) {
    stream.Reset();
    if (!LoadWinRTFunctions()) return false;
    ComRef<IStream> memory;
    EncodeBitmapAsBmp(bitmap, memory);
    if (!memory) return false;
    constexpr INT32 kDefaultOptions = 0;
    // The wrapper keeps its own reference to the memory stream.
    C().table.CreateRandomAccessStreamOverStream(memory.Get(), kDefaultOptions, kIidRandomAccessStream,
                                                 stream.OutVoid());
    return static_cast<bool>(stream);
}

// ---- The recognition ------------------------------------------------------------

std::u16string RecognizeText(IRandomAccessStream* stream) {
    if (!stream || !LoadWinRTFunctions()) return u"";
    ComRef<ILanguageFactory> languages;
    ComRef<IBitmapDecoderStatics> decoders;
    ComRef<IOcrEngineStatics> engines;
    ComRef<IGlobalizationPreferencesStatics> preferences;
    if (!TakeOcrFactories(languages, decoders, engines, preferences)) return u"";

    const std::u16string tag = RecognitionLanguage(languages.Get(), engines.Get(), preferences.Get());
    if (tag.empty()) return u"";
    ComRef<ILanguage> language;
    CreateLanguage(languages.Get(), tag, language);
    if (!language) return u"";
    ComRef<IOcrEngine> engine;
    engines->TryCreateFromLanguage(language.Get(), engine.Out());
    if (!engine) return u"";

    ComRef<IAsyncOperationOf<IInspectable*>> decoding;
    decoders->CreateAsync(stream, decoding.Out());
    ComRef<IInspectable> decoder;
    if (!AwaitAsyncOperation(decoding, decoder)) return u"";

    ComRef<IBitmapFrame> frame;
    decoder->QueryInterface(kIidBitmapFrame, frame.OutVoid());
    if (!frame) return u"";
    UINT32 width = 0;
    UINT32 height = 0;
    frame->get_PixelWidth(&width);
    frame->get_PixelHeight(&height);
    // A larger image is neither scaled nor cut: it is not read at all.
    const std::uint32_t limit = OcrMaxImageDimension();
    if (width > limit || height > limit) return u"";

    ComRef<IBitmapFrameWithSoftwareBitmap> frameBitmap;
    decoder->QueryInterface(kIidBitmapFrameWithSoftwareBitmap, frameBitmap.OutVoid());
    if (!frameBitmap) return u"";
    ComRef<IAsyncOperationOf<IInspectable*>> converting;
    frameBitmap->GetSoftwareBitmapAsync(converting.Out());
    ComRef<IInspectable> softwareBitmap;
    if (!AwaitAsyncOperation(converting, softwareBitmap)) return u"";

    std::u16string text;
    {
        ComRef<IAsyncOperationOf<IOcrResult*>> recognising;
        engine->RecognizeAsync(softwareBitmap.Get(), recognising.Out());
        ComRef<IOcrResult> result;
        if (AwaitAsyncOperation(recognising, result)) {
            ComRef<IVectorViewOf<IOcrLine*>> lines;
            result->get_Lines(lines.Out());
            if (lines) {
                UINT32 count = 0;
                lines->get_Size(&count);
                std::vector<std::u16string> texts;
                for (UINT32 i = 0; i < count; ++i) {
                    ComRef<IOcrLine> line;
                    lines->GetAt(i, line.Out());
                    if (!line) continue;
                    HString lineText;
                    line->get_Text(lineText.Out());
                    texts.push_back(lineText.Text());
                }
                text = JoinRecognizedLines(texts);
            }
        }
    }
    // The software bitmap holds the pixels until it is closed.
    ComRef<IClosable> closable;
    softwareBitmap->QueryInterface(kIidClosable, closable.OutVoid());
    if (closable) closable->Close();
    return text;
}

void SetWinRTFunctionsForTest(const WinRTFunctionTable& table) {
    Cache& c = C();
    std::lock_guard<std::mutex> lock(c.lock);
    ReleaseFactories(c.factories);
    c.maxImageDimension.store(0);
    c.table = table;
    c.loaded.store(table.WindowsCreateString != nullptr, std::memory_order_release);
}

}  // namespace platform::win32

namespace platform {

std::u16string OcrFromBitmap(std::intptr_t bitmap) {
    using namespace win32;
    // Where the text recognition is missing no stream is made at all: the
    // factories are checked before the bitmap is encoded.
    ComRef<winrt::ILanguageFactory> languages;
    ComRef<winrt::IBitmapDecoderStatics> decoders;
    ComRef<winrt::IOcrEngineStatics> engines;
    ComRef<winrt::IGlobalizationPreferencesStatics> preferences;
    if (!TakeOcrFactories(languages, decoders, engines, preferences)) return u"";
    ComRef<winrt::IRandomAccessStream> stream;
    if (!BitmapToRandomAccessStream(reinterpret_cast<HBITMAP>(bitmap), stream)) return u"";
    const std::u16string text = RecognizeText(stream.Get());
    ComRef<winrt::IClosable> closable;
    stream->QueryInterface(winrt::kIidClosable, closable.OutVoid());
    if (closable) closable->Close();
    return text;
}

}  // namespace platform
