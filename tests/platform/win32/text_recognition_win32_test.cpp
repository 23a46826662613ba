// The Windows side of the text recognition, run under Wine against Windows
// Runtime objects of the test's own: Wine has no text recognition, so the
// activation is pointed at fakes that play the engine, the decoder and the
// user's profile, and count their references and strings.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen_capture.h"
#include "platform/text_recognition.h"
#include "platform/win32/text_recognition_win32.h"
#include "support/test_env.h"

namespace {

using namespace platform::win32;
using namespace platform::win32::winrt;

// {AF86E2E0-B12D-4C6A-9C5A-D7AA65101E90}
constexpr GUID kIidInspectable = {0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};

// Each Fake constructor raises this count and each destructor lowers it. TearDown expects zero, so
// any reference left unreleased by the code under test, or by the fakes themselves, fails the test
// that left it.
std::atomic<int> g_liveObjects{0};
// Counts FakeStrings created and not yet deleted. Only non-empty strings are counted, because an
// empty string is never allocated.
std::atomic<int> g_liveStrings{0};

// ---- Strings ----------------------------------------------------------------

struct FakeString {
    std::wstring text;
};

// Installed as WindowsCreateString by FakeTable. It copies `length` UTF-16 units into a heap
// FakeString, and the FakeString's pointer is the handle. The copy means the caller's buffer may
// go away as soon as this returns.
HRESULT WINAPI FakeCreateString(LPCWSTR text, UINT32 length, HSTRING* string) {
    *string = nullptr;
    // An empty string yields a null handle with S_OK and no count change. FakeRawBuffer and
    // FakeDeleteString must therefore accept null.
    if (length == 0) return S_OK;  // the empty string is the null HSTRING
    *string = reinterpret_cast<HSTRING>(new FakeString{std::wstring(text, length)});
    ++g_liveStrings;
    return S_OK;
}

// Installed as WindowsDeleteString. A null handle is ignored, which matches the null empty string
// made by FakeCreateString.
HRESULT WINAPI FakeDeleteString(HSTRING string) {
    if (string) {
        delete reinterpret_cast<FakeString*>(string);
        --g_liveStrings;
    }
    return S_OK;
}

// Installed as WindowsGetStringRawBuffer. A null handle reads as "" with length 0, so
// TextOf(nullptr) gives an empty u16string. The length pointer is optional.
PCWSTR WINAPI FakeRawBuffer(HSTRING string, UINT32* length) {
    if (!string) {
        if (length) *length = 0;
        return L"";
    }
    const auto* s = reinterpret_cast<FakeString*>(string);
    if (length) *length = static_cast<UINT32>(s->text.size());
    return s->text.c_str();
}

// Builds an HSTRING that the caller owns and must pass to FakeDeleteString, or g_liveStrings
// reports it. The cast from char16_t to wchar_t holds because wchar_t is 16 bits on Windows.
HSTRING NewString(const std::u16string& text) {
    HSTRING s = nullptr;
    FakeCreateString(reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<UINT32>(text.size()), &s);
    return s;
}

// Copies the text out without taking ownership, so the caller still deletes the handle.
std::u16string TextOf(HSTRING string) {
    UINT32 length = 0;
    const PCWSTR raw = FakeRawBuffer(string, &length);
    return std::u16string(raw, raw + length);
}

// ---- Objects ------------------------------------------------------------------

template <class T>
GUID IidOf() {
    return GUID{};  // never asked for by its id
}
// The specialisations give the ids QueryInterface compares for each interface reached through it.
// Each id comes from a constant in the header under test.
template <>
GUID IidOf<IAsyncInfo>() {
    return kIidAsyncInfo;
}
template <>
GUID IidOf<IClosable>() {
    return kIidClosable;
}
template <>
GUID IidOf<IBitmapFrame>() {
    return kIidBitmapFrame;
}
template <>
GUID IidOf<IBitmapFrameWithSoftwareBitmap>() {
    return kIidBitmapFrameWithSoftwareBitmap;
}
template <>
GUID IidOf<IRandomAccessStream>() {
    return kIidRandomAccessStream;
}

// IUnknown and IInspectable once for all the interfaces an object has, with
// a count of live objects.
template <class First, class... Rest>
class Fake : public First, public Rest... {
public:
    Fake() { ++g_liveObjects; }
    virtual ~Fake() { --g_liveObjects; }
    // Returns an added reference on success, and a null pointer with E_NOINTERFACE otherwise. The
    // Rest bases are checked with a fold that sets `out` for whichever one matches.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // IInspectable is ambiguous when there are several bases. Casting through First picks a
        // single subobject, so every IUnknown or IInspectable query on one object yields the same
        // pointer.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, kIidInspectable)) {
            *out = static_cast<IInspectable*>(static_cast<First*>(this));
        } else if (IsEqualGUID(iid, IidOf<First>())) {
            *out = static_cast<First*>(this);
        } else {
            ((IsEqualGUID(iid, IidOf<Rest>()) ? void(*out = static_cast<Rest*>(this)) : void()), ...);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // refs_ starts at 1, so an object made with new already carries the reference its creator
    // hands out, and no AddRef is needed.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Keeps the decremented count in a local so nothing touches a member after `delete this`.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

private:
    std::atomic<ULONG> refs_{1};
};

// Complete reports completed and hands over its result. Error reports an error with E_FAIL. Never
// stays started until Cancel, then reports cancelled. NoResult reports completed, but GetResults
// fails because no result is held.
enum class Outcome { Complete, Error, Never, NoResult };

// What the fakes do and what they saw.
struct World {
    // Pairs each profile tag with whether the engine supports it. get_Languages lists every tag in
    // this order, while Supported reads the flag. A tag that is absent counts as unsupported.
    std::vector<std::pair<std::u16string, bool>> profile{{u"de-DE", true}, {u"en-US", true}};
    // Activation of a class named here returns REGDB_E_CLASSNOTREG before any factory is made.
    std::vector<std::wstring> missingClasses;
    // Reported by get_MaxImageDimension. The size test sets width and height just above or equal
    // to it.
    UINT32 maxDimension = 2600;
    UINT32 width = 640, height = 480;
    // These three choose how the decoding, software-bitmap conversion and recognition operations
    // end.
    Outcome decode = Outcome::Complete;
    Outcome convert = Outcome::Complete;
    Outcome recognize = Outcome::Complete;
    // The lines each result reports, rebuilt on every get_Lines call. Empty entries are allowed.
    std::vector<std::u16string> lines{u"A", u"B", u"C"};

    // Set only when an engine is actually created, and never cleared by the fakes, so tests clear
    // it themselves.
    std::u16string engineLanguage;
    // Raised on every call to FakeStreamOverStream, even one that rejects the interface id.
    int streamsWrapped = 0;
    bool softwareBitmapAsked = false;
    bool softwareBitmapClosed = false;
    // Every Cancel on any FakeOperation adds one.
    int cancels = 0;
    std::string bmp;  // the image file the wrapper was given
};
// SetUp replaces this with a fresh World before each fixture test.
World g_world;

template <class T>
class FakeOperation : public Fake<IAsyncOperationOf<T*>, IAsyncInfo> {
public:
    // Takes over one reference to `result`, which may be null. The destructor releases it.
    FakeOperation(Outcome outcome, T* result) : outcome_(outcome), result_(result) {}
    ~FakeOperation() override {
        if (result_) result_->Release();
    }
    // Completion handlers are not supported, so a caller of these fakes must poll get_Status.
    HRESULT STDMETHODCALLTYPE put_Completed(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Completed(IUnknown**) override { return E_NOTIMPL; }
    // Hands out an added reference that the caller releases. It fails with a null result for any
    // outcome but Complete, and for Complete with nothing held.
    HRESULT STDMETHODCALLTYPE GetResults(T** results) override {
        *results = nullptr;
        if (outcome_ != Outcome::Complete || !result_) return E_FAIL;
        result_->AddRef();
        *results = result_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override {
        *id = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Status(INT32* status) override {
        switch (outcome_) {
            case Outcome::Complete:
            case Outcome::NoResult: *status = kAsyncCompleted; break;
            case Outcome::Error: *status = kAsyncError; break;
            // A Never operation reports Started until Cancel is called, then reports Canceled. It
            // never reports completion.
            case Outcome::Never: *status = cancelled_ ? kAsyncCanceled : kAsyncStarted; break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
        *code = outcome_ == Outcome::Error ? E_FAIL : S_OK;
        return S_OK;
    }
    // Counted globally: the failure test expects no cancels, because operations that have already
    // ended need none.
    HRESULT STDMETHODCALLTYPE Cancel() override {
        cancelled_ = true;
        ++g_world.cancels;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

private:
    Outcome outcome_;
    T* result_;
    bool cancelled_ = false;
};

// For NoResult the freshly made result is released at once, which balances its creation so the
// live count stays right. The operation then holds nothing. The returned pointer carries one
// reference.
template <class T>
IAsyncOperationOf<T*>* Make(Outcome outcome, T* result) {
    if (outcome == Outcome::NoResult && result) {
        result->Release();
        result = nullptr;
    }
    return static_cast<IAsyncOperationOf<T*>*>(new FakeOperation<T>(outcome, result));
}

class FakeLanguage : public Fake<ILanguage> {
public:
    explicit FakeLanguage(std::u16string tag) : tag_(std::move(tag)) {}
    // Makes a new HSTRING on each call, and the caller must delete it.
    HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* tag) override {
        *tag = NewString(tag_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Script(HSTRING*) override { return E_NOTIMPL; }
    // The engine statics reach this through a static_cast, which is valid only for languages made
    // by FakeLanguageFactory.
    const std::u16string& Tag() const { return tag_; }

private:
    std::u16string tag_;
};

class FakeLanguageFactory : public Fake<ILanguageFactory> {
public:
    // Copies the tag's text, so the caller still owns `tag`. The new language carries one
    // reference for the caller.
    HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING tag, ILanguage** language) override {
        *language = new FakeLanguage(TextOf(tag));
        return S_OK;
    }
};

// A read-only view that owns its items. The destructor drops each one, and GetAt hands out copies
// the caller must free.
template <class T>
class FakeVector : public Fake<IVectorViewOf<T>> {
public:
    explicit FakeVector(std::vector<T> items) : items_(std::move(items)) {}
    ~FakeVector() override {
        for (T item : items_) Drop(item);
    }
    HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) override {
        // An index past the end gives E_INVALIDARG and leaves `item` untouched.
        if (index >= items_.size()) return E_INVALIDARG;
        *item = Copy(items_[index]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override {
        *size = static_cast<UINT32>(items_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IndexOf(T, UINT32*, boolean*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, T*, UINT32*) override { return E_NOTIMPL; }

private:
    // Overload resolution on T picks the ownership rule. An HSTRING gets a fresh string copy and
    // is deleted; an interface pointer is AddRef'd and Released.
    static HSTRING Copy(HSTRING s) { return NewString(TextOf(s)); }
    static void Drop(HSTRING s) { FakeDeleteString(s); }
    template <class U>
    static U* Copy(U* p) {
        p->AddRef();
        return p;
    }
    template <class U>
    static void Drop(U* p) {
        p->Release();
    }
    std::vector<T> items_;
};

class FakePreferences : public Fake<IGlobalizationPreferencesStatics> {
public:
    HRESULT STDMETHODCALLTYPE get_Calendars(IVectorViewOf<HSTRING>**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Clocks(IVectorViewOf<HSTRING>**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Currencies(IVectorViewOf<HSTRING>**) override { return E_NOTIMPL; }
    // Returns a new view of the profile tags, in profile order, made on each call.
    HRESULT STDMETHODCALLTYPE get_Languages(IVectorViewOf<HSTRING>** languages) override {
        std::vector<HSTRING> tags;
        for (const auto& entry : g_world.profile) tags.push_back(NewString(entry.first));
        *languages = new FakeVector<HSTRING>(std::move(tags));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HomeGeographicRegion(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WeekStartsOn(INT32*) override { return E_NOTIMPL; }
};

// Close only records that it happened. Tests check this even when recognition fails or is
// cancelled.
class FakeSoftwareBitmap : public Fake<IClosable> {
public:
    HRESULT STDMETHODCALLTYPE Close() override {
        g_world.softwareBitmapClosed = true;
        return S_OK;
    }
};

// A decoder result that also offers the software-bitmap interface. It reports g_world's size as
// its pixel size.
class FakeDecoder : public Fake<IBitmapFrame, IBitmapFrameWithSoftwareBitmap> {
public:
    HRESULT STDMETHODCALLTYPE GetThumbnailAsync(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BitmapProperties(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BitmapPixelFormat(INT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BitmapAlphaMode(INT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DpiX(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DpiY(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PixelWidth(UINT32* width) override {
        *width = g_world.width;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PixelHeight(UINT32* height) override {
        *height = g_world.height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_OrientedPixelWidth(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OrientedPixelHeight(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelDataAsync(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelDataTransformedAsync(INT32, INT32, IInspectable*, INT32, INT32,
                                                           IInspectable**) override {
        return E_NOTIMPL;
    }
    // Records that pixels were asked for. The conversion outcome then decides what the returned
    // operation gives.
    HRESULT STDMETHODCALLTYPE GetSoftwareBitmapAsync(IAsyncOperationOf<IInspectable*>** operation) override {
        g_world.softwareBitmapAsked = true;
        IInspectable* bitmap = new FakeSoftwareBitmap;
        *operation = Make<IInspectable>(g_world.convert, bitmap);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSoftwareBitmapConvertedAsync(INT32, INT32, IInspectable**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSoftwareBitmapTransformedAsync(INT32, INT32, IInspectable*, INT32, INT32,
                                                                IInspectable**) override {
        return E_NOTIMPL;
    }
};

class FakeDecoderStatics : public Fake<IBitmapDecoderStatics> {
public:
    HRESULT STDMETHODCALLTYPE get_BmpDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_JpegDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PngDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TiffDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GifDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_JpegXRDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IcoDecoderId(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDecoderInformationEnumerator(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateAsync(IRandomAccessStream* stream,
                                          IAsyncOperationOf<IInspectable*>** operation) override {
        // Only a null stream is refused; the stream's content is never read here.
        if (!stream) return E_POINTER;
        // The cast through IBitmapFrame picks one IInspectable subobject of the two bases.
        IInspectable* decoder = static_cast<IBitmapFrame*>(new FakeDecoder);
        *operation = Make<IInspectable>(g_world.decode, decoder);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWithIdAsync(GUID, IRandomAccessStream*, IAsyncOperationOf<IInspectable*>**) override {
        return E_NOTIMPL;
    }
};

class FakeLine : public Fake<IOcrLine> {
public:
    explicit FakeLine(std::u16string text) : text_(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Words(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Text(HSTRING* text) override {
        *text = NewString(text_);
        return S_OK;
    }

private:
    std::u16string text_;
};

class FakeResult : public Fake<IOcrResult> {
public:
    // Builds fresh FakeLines from g_world.lines on each call. They are owned by the returned view.
    HRESULT STDMETHODCALLTYPE get_Lines(IVectorViewOf<IOcrLine*>** lines) override {
        std::vector<IOcrLine*> items;
        for (const auto& line : g_world.lines) items.push_back(new FakeLine(line));
        *lines = new FakeVector<IOcrLine*>(std::move(items));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Text(HSTRING*) override { return E_NOTIMPL; }
};

class FakeEngine : public Fake<IOcrEngine> {
public:
    HRESULT STDMETHODCALLTYPE RecognizeAsync(IInspectable* bitmap, IAsyncOperationOf<IOcrResult*>** operation) override {
        // A null bitmap gives E_POINTER. Otherwise the recognize outcome governs a new result.
        if (!bitmap) return E_POINTER;
        *operation = Make<IOcrResult>(g_world.recognize, new FakeResult);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage**) override { return E_NOTIMPL; }
};

// Uses the flag of the first entry whose tag matches. For example, with fr-FR marked false,
// "fr-FR" gives false, and so does a tag not in the profile at all.
bool Supported(const std::u16string& tag) {
    for (const auto& entry : g_world.profile) {
        if (entry.first == tag) return entry.second;
    }
    return false;
}

class FakeEngineStatics : public Fake<IOcrEngineStatics> {
public:
    HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* dimension) override {
        *dimension = g_world.maxDimension;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IVectorViewOf<ILanguage*>**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* supported) override {
        *supported = Supported(static_cast<FakeLanguage*>(language)->Tag());
        return S_OK;
    }
    // An unsupported language gives S_OK with a null engine, so the caller must check the pointer
    // and not only the HRESULT.
    HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language, IOcrEngine** engine) override {
        *engine = nullptr;
        const std::u16string tag = static_cast<FakeLanguage*>(language)->Tag();
        if (!Supported(tag)) return S_OK;
        g_world.engineLanguage = tag;
        *engine = new FakeEngine;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine**) override { return E_NOTIMPL; }
};

class FakeStream : public Fake<IRandomAccessStream, IClosable> {
public:
    // Holds a reference to the IStream it wraps, if one was given, and releases it in the
    // destructor. The fixture's own stream wraps nothing.
    explicit FakeStream(IStream* over) : over_(over) {
        if (over_) over_->AddRef();
    }
    ~FakeStream() override {
        if (over_) over_->Release();
    }
    HRESULT STDMETHODCALLTYPE get_Size(UINT64*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Size(UINT64) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInputStreamAt(UINT64, IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputStreamAt(UINT64, IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Position(UINT64*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(UINT64) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneStream(IRandomAccessStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanRead(boolean*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanWrite(boolean*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Close() override {
        closed = true;
        return S_OK;
    }
    bool closed = false;

private:
    IStream* over_;
};

// ---- Entry points -------------------------------------------------------------

// An activation that does not return: the next one signals `held` and waits
// until `release` is set.
struct HeldActivation {
    // Read and cleared in one exchange, so exactly one activation after it is set blocks.
    std::atomic<bool> holdNext{false};
    // Manual-reset events that the test creates and closes. `held` is signalled on entry to the
    // blocked activation, and `release` lets it continue.
    HANDLE held = nullptr;
    HANDLE release = nullptr;
};
HeldActivation g_hold;

// Installed as RoGetActivationFactory. The order is fixed: first the optional hold, then the
// missing-class check, then a match on both class name and interface id. A matched factory is new
// and carries one reference.
HRESULT WINAPI FakeGetActivationFactory(HSTRING classId, REFIID iid, void** factory) {
    *factory = nullptr;
    if (g_hold.holdNext.exchange(false)) {
        SetEvent(g_hold.held);
        WaitForSingleObject(g_hold.release, INFINITE);
    }
    const std::u16string name = TextOf(classId);
    for (const auto& missing : g_world.missingClasses) {
        // The name is compared as text after widening each unit. A missing class fails before any
        // object is created, so nothing leaks.
        if (name == std::u16string(missing.begin(), missing.end())) return REGDB_E_CLASSNOTREG;
    }
    const std::wstring wname(name.begin(), name.end());
    if (wname == kLanguageClass && IsEqualGUID(iid, kIidLanguageFactory)) {
        *factory = static_cast<ILanguageFactory*>(new FakeLanguageFactory);
    } else if (wname == kBitmapDecoderClass && IsEqualGUID(iid, kIidBitmapDecoderStatics)) {
        *factory = static_cast<IBitmapDecoderStatics*>(new FakeDecoderStatics);
    } else if (wname == kOcrEngineClass && IsEqualGUID(iid, kIidOcrEngineStatics)) {
        *factory = static_cast<IOcrEngineStatics*>(new FakeEngineStatics);
    } else if (wname == kGlobalizationPreferencesClass && IsEqualGUID(iid, kIidGlobalizationPreferencesStatics)) {
        *factory = static_cast<IGlobalizationPreferencesStatics*>(new FakePreferences);
    } else {
        // A known class asked for with the wrong interface id also ends here.
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT WINAPI FakeStreamOnFile(PCWSTR, DWORD, REFIID, void**) { return E_NOTIMPL; }

// Installed as CreateRandomAccessStreamOverStream. It copies the whole stream into g_world.bmp so
// tests can inspect the encoded image, then wraps the stream in a FakeStream.
HRESULT WINAPI FakeStreamOverStream(IStream* stream, INT32, REFIID iid, void** out) {
    *out = nullptr;
    ++g_world.streamsWrapped;
    if (!IsEqualGUID(iid, kIidRandomAccessStream)) return E_NOINTERFACE;
    // Keeps a copy of the image, and leaves the stream where it was.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    // Sizes the buffer from Stat, then trims it to the bytes actually read in case the read comes
    // up short.
    g_world.bmp.assign(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    ULONG read = 0;
    stream->Read(g_world.bmp.data(), static_cast<ULONG>(g_world.bmp.size()), &read);
    g_world.bmp.resize(read);
    LARGE_INTEGER start{};
    // Seeks back to the start, so a reader of the wrapped stream would see the whole image again.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    *out = static_cast<IRandomAccessStream*>(new FakeStream(stream));
    return S_OK;
}

HRESULT WINAPI FakeRoInitialize(INT32) { return S_OK; }

// Fills every entry of the table, so the code under test runs entirely against the fakes.
WinRTFunctionTable FakeTable() {
    WinRTFunctionTable t;
    t.WindowsCreateString = FakeCreateString;
    t.WindowsDeleteString = FakeDeleteString;
    t.RoGetActivationFactory = FakeGetActivationFactory;
    t.WindowsGetStringRawBuffer = FakeRawBuffer;
    t.CreateRandomAccessStreamOnFile = FakeStreamOnFile;
    t.CreateRandomAccessStreamOverStream = FakeStreamOverStream;
    t.RoInitialize = FakeRoInitialize;
    return t;
}

// A small bitmap with one known pixel at (2, 1).
constexpr COLORREF kKnownColour = RGB(0x12, 0x34, 0x56);
// Makes a screen-compatible bitmap that is white except for kKnownColour at (2, 1). The bitmap is
// deselected before the memory DC is deleted, and the caller owns it and must call DeleteObject.
HBITMAP KnownBitmap(int width, int height) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPixel(memory, 2, 1, kKnownColour);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

class WinRTRecognition : public ::testing::Test {
protected:
    // Resets the world, installs the fakes, and makes the stream that Recognize hands straight to
    // the recognizer.
    void SetUp() override {
        g_world = World{};
        SetWinRTFunctionsForTest(FakeTable());
        stream_ = new FakeStream(nullptr);
    }
    void TearDown() override {
        // The fixture's stream is released before the counts are checked, so it does not show as a
        // leak.
        stream_->Release();
        SetWinRTFunctionsForTest({});  // releases the cached factories
        EXPECT_EQ(g_liveObjects.load(), 0) << "a reference was left behind";
        EXPECT_EQ(g_liveStrings.load(), 0) << "an HSTRING was not deleted";
        // Zeroes the counts even after a failure, so one leak does not spill into later tests.
        g_liveObjects = 0;
        g_liveStrings = 0;
    }
    // Skips bitmap encoding by passing the fake stream straight to RecognizeText.
    std::u16string Recognize() { return RecognizeText(static_cast<IRandomAccessStream*>(stream_)); }

    // The test of an endless operation measures its elapsed time with clock_.Now().
    testsupport::ManualClock clock_;
    FakeStream* stream_ = nullptr;
};

// Checks each interface id against its text form through StringFromGUID2. It also checks the
// header's text ids against literals.
TEST(WinRTInterfaces, InterfaceIdsMatchTheirTextForm) {
    const std::pair<GUID, const wchar_t*> ids[] = {
        {kIidLanguageFactory, kLanguageFactoryId},
        {kIidBitmapDecoderStatics, kBitmapDecoderStaticsId},
        {kIidOcrEngineStatics, kOcrEngineStaticsId},
        {kIidGlobalizationPreferencesStatics, kGlobalizationPreferencesStaticsId},
        {kIidRandomAccessStream, L"{905A0FE1-BC53-11DF-8C49-001E4FC686DA}"},
        {kIidBitmapFrame, L"{72A49A1C-8081-438D-91BC-94ECFC8185C6}"},
        {kIidBitmapFrameWithSoftwareBitmap, L"{FE287C9A-420C-4963-87AD-691436E08383}"},
        {kIidAsyncInfo, L"{00000036-0000-0000-C000-000000000046}"},
        {kIidClosable, L"{30D5A829-7FA4-4026-83BB-D75BAE4EA99E}"},
    };
    for (const auto& [guid, text] : ids) {
        wchar_t written[64] = {};
        // StringFromGUID2 returns 0 when the buffer is too small. 64 characters holds the 39 a
        // braced GUID needs.
        ASSERT_GT(StringFromGUID2(guid, written, 64), 0);
        EXPECT_STREQ(written, text);
    }
    EXPECT_STREQ(kLanguageFactoryId, L"{9B0252AC-0C27-44F8-B792-9793FB66C63E}");
    EXPECT_STREQ(kBitmapDecoderStaticsId, L"{438CCB26-BCEF-4E95-BAD6-23A822E58D01}");
    EXPECT_STREQ(kOcrEngineStaticsId, L"{5BFFA85A-3384-3540-9940-699120D428A8}");
    EXPECT_STREQ(kGlobalizationPreferencesStaticsId, L"{01BF4326-ED37-4E96-B0E9-C1340D1EA158}");
}

TEST(WinRTLoading, TheEntryPointsLoadFromTheSystemAndTheMissingEngineGivesTheEmptyText) {
    // An empty table makes LoadWinRTFunctions load the real entry points instead of the fakes.
    SetWinRTFunctionsForTest({});
    // On a worker, as in the program: loading initialises the Windows Runtime
    // (multithreaded) on the thread that loads.
    std::thread worker([] {
        ASSERT_TRUE(LoadWinRTFunctions());
        const WinRTFunctionTable& t = WinRTFunctions();
        EXPECT_TRUE(t.WindowsCreateString && t.WindowsDeleteString && t.RoGetActivationFactory &&
                    t.WindowsGetStringRawBuffer && t.CreateRandomAccessStreamOnFile &&
                    t.CreateRandomAccessStreamOverStream && t.RoInitialize);
        // Wine registers none of the classes: the reading ends before any
        // stream is made (Wine's stream wrapper would end the process).
        HBITMAP bitmap = KnownBitmap(16, 8);
        EXPECT_EQ(platform::OcrFromBitmap(reinterpret_cast<std::intptr_t>(bitmap)), u"");
        EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP)) << "the caller's bitmap stays";
        DeleteObject(bitmap);
    });
    worker.join();
    // Cleared again so later tests do not run against the real entry points.
    SetWinRTFunctionsForTest({});
}

TEST_F(WinRTRecognition, TheLinesComeBackInOrderEachWithItsLineBreak) {
    // The empty second line is dropped, and each remaining line ends in \r\n, giving
    // "A\r\nB\r\nC\r\n".
    g_world.lines = {u"A", u"", u"B", u"C"};
    EXPECT_EQ(Recognize(), u"A\r\nB\r\nC\r\n");
    EXPECT_TRUE(g_world.softwareBitmapClosed);
    EXPECT_EQ(OcrMaxImageDimension(), 2600u);
}

// With all three languages supported fr-FR is used. With fr-FR unsupported, en-US is used. With
// none supported there is no engine and the text is empty.
TEST_F(WinRTRecognition, TheLastSupportedProfileLanguageIsUsed) {
    g_world.profile = {{u"de-DE", true}, {u"en-US", true}, {u"fr-FR", true}};
    EXPECT_EQ(Recognize(), u"A\r\nB\r\nC\r\n");
    EXPECT_EQ(g_world.engineLanguage, u"fr-FR");

    g_world.profile = {{u"de-DE", true}, {u"en-US", true}, {u"fr-FR", false}};
    EXPECT_EQ(Recognize(), u"A\r\nB\r\nC\r\n");
    EXPECT_EQ(g_world.engineLanguage, u"en-US");

    g_world.profile = {{u"de-DE", false}, {u"en-US", false}};
    // Cleared because engineLanguage keeps the tag from the previous recognition.
    g_world.engineLanguage.clear();
    EXPECT_EQ(Recognize(), u"");
    EXPECT_EQ(g_world.engineLanguage, u"") << "no engine is made";
}

// In each case exactly one step fails or ends without a result. Each must give empty text without
// a cancel, and a fully working world afterwards must still recognise.
TEST_F(WinRTRecognition, AFailedOrUnfinishedStepGivesTheEmptyText) {
    struct Case {
        const char* what;
        Outcome decode, convert, recognize;
    };
    const Case cases[] = {
        {"decoding fails", Outcome::Error, Outcome::Complete, Outcome::Complete},
        {"decoding completes without a decoder", Outcome::NoResult, Outcome::Complete, Outcome::Complete},
        {"conversion fails", Outcome::Complete, Outcome::Error, Outcome::Complete},
        {"recognition fails", Outcome::Complete, Outcome::Complete, Outcome::Error},
        {"recognition completes without a result", Outcome::Complete, Outcome::Complete, Outcome::NoResult},
    };
    for (const Case& c : cases) {
        g_world.decode = c.decode;
        g_world.convert = c.convert;
        g_world.recognize = c.recognize;
        EXPECT_EQ(Recognize(), u"") << c.what;
        EXPECT_EQ(g_world.cancels, 0) << c.what;
    }
    g_world = World{};
    EXPECT_EQ(Recognize(), u"A\r\nB\r\nC\r\n") << "the next recognition works";
}

TEST_F(WinRTRecognition, AnOperationThatNeverEndsIsCancelledAtTheLimit) {
    // The recognition never completes, so the recognizer must cancel it once elapsed time reaches
    // the limit. The bound of two poll periods above the limit checks that it stops promptly, and
    // the software bitmap must still be closed.
    g_world.recognize = Outcome::Never;
    const std::int64_t start = clock_.Now();
    EXPECT_EQ(Recognize(), u"");
    EXPECT_EQ(g_world.cancels, 1);
    EXPECT_GE(clock_.Now() - start, kAsyncOperationLimitMs);
    EXPECT_LT(clock_.Now() - start, kAsyncOperationLimitMs + 2 * kAsyncPollMs);
    EXPECT_TRUE(g_world.softwareBitmapClosed);
}

TEST_F(WinRTRecognition, AnImageLargerThanTheEngineTakesIsNotRead) {
    struct Case {
        UINT32 width, height;
        bool read;
    };
    // 2600 by 2600 equals the maximum and is read. 2601 in either dimension is refused before any
    // pixels are requested.
    const Case cases[] = {{2600, 2600, true}, {2601, 10, false}, {10, 2601, false}};
    for (const Case& c : cases) {
        g_world.width = c.width;
        g_world.height = c.height;
        // Reset for each case, because the flag stays set after a successful read.
        g_world.softwareBitmapAsked = false;
        EXPECT_EQ(Recognize(), c.read ? u"A\r\nB\r\nC\r\n" : u"") << c.width << " x " << c.height;
        EXPECT_EQ(g_world.softwareBitmapAsked, c.read) << "no pixels are decoded for a larger image";
    }
}

TEST_F(WinRTRecognition, TheBitmapGoesToTheEngineAsABmpFileAndStaysTheCallers) {
    HBITMAP bitmap = KnownBitmap(8, 4);
    EXPECT_EQ(platform::OcrFromBitmap(reinterpret_cast<std::intptr_t>(bitmap)), u"A\r\nB\r\nC\r\n");
    // Encoding the bitmap wraps exactly one stream.
    EXPECT_EQ(g_world.streamsWrapped, 1);
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    DeleteObject(bitmap);

    const std::string& bmp = g_world.bmp;
    // 14 bytes of file header, 40 of info header, and 8 x 4 pixels at 4 bytes each: 54 + 128 = 182
    // bytes.
    ASSERT_EQ(bmp.size(), 14u + 40u + 8u * 4u * 4u);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    std::memcpy(&file, bmp.data(), sizeof(file));
    std::memcpy(&info, bmp.data() + sizeof(file), sizeof(info));
    // 0x4D42 is the BMP file signature "BM" read as a little-endian WORD.
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfSize, bmp.size());
    EXPECT_EQ(file.bfOffBits, 54u);
    EXPECT_EQ(info.biWidth, 8);
    EXPECT_EQ(info.biHeight, 4);
    EXPECT_EQ(info.biBitCount, 32);
    EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));
    // Rows bottom first, pixels as blue, green, red, unused.
    const std::size_t at = 54 + ((4 - 1 - 1) * 8 + 2) * 4;
    // RGB(0x12, 0x34, 0x56) is stored as blue 0x56, green 0x34, red 0x12.
    EXPECT_EQ(static_cast<unsigned char>(bmp[at]), 0x56);
    EXPECT_EQ(static_cast<unsigned char>(bmp[at + 1]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(bmp[at + 2]), 0x12);
    // Byte 54 is the blue byte of the bottom-left pixel, which is white.
    EXPECT_EQ(static_cast<unsigned char>(bmp[54]), 0xFF) << "the rest is white";
}

TEST_F(WinRTRecognition, AMissingFactoryMakesNoStreamKeepsNoFactoryAndIsAskedForAgain) {
    HBITMAP bitmap = KnownBitmap(8, 4);
    // Only the engine class is missing, so the language, decoder and preferences classes still
    // activate.
    g_world.missingClasses = {kOcrEngineClass};
    EXPECT_EQ(platform::OcrFromBitmap(reinterpret_cast<std::intptr_t>(bitmap)), u"");
    EXPECT_EQ(g_world.streamsWrapped, 0) << "nothing is encoded where recognition is missing";
    // The count of 1 shows that factories activated before the failure were released rather than
    // cached.
    EXPECT_EQ(g_liveObjects.load(), 1) << "only the test's own stream lives: no factory is kept";

    g_world.missingClasses.clear();
    // After the class reappears, activation is asked again and recognition succeeds.
    EXPECT_EQ(platform::OcrFromBitmap(reinterpret_cast<std::intptr_t>(bitmap)), u"A\r\nB\r\nC\r\n");
    DeleteObject(bitmap);
}

TEST_F(WinRTRecognition, AnActivationThatDoesNotReturnHoldsUpNoOtherRecognition) {
    struct Taken {
        ComRef<ILanguageFactory> language;
        ComRef<IBitmapDecoderStatics> decoder;
        ComRef<IOcrEngineStatics> engine;
        ComRef<IGlobalizationPreferencesStatics> preferences;
        bool ok = false;
        // TakeOcrFactories fills all four references when it succeeds.
        void Take() { ok = TakeOcrFactories(language, decoder, engine, preferences); }
        void Drop() {
            language.Reset();
            decoder.Reset();
            engine.Reset();
            preferences.Reset();
        }
    };
    g_hold.held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_hold.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE secondDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(g_hold.held && g_hold.release && secondDone);
    // Only the first thread's activation blocks; every later one passes straight through.
    g_hold.holdNext = true;
    Taken first, second;
    std::thread held([&first] { first.Take(); });
    // Starts the second thread only once the first is blocked inside an activation.
    ASSERT_EQ(WaitForSingleObject(g_hold.held, 60'000), WAIT_OBJECT_0);
    std::thread other([&second, secondDone] {
        second.Take();
        SetEvent(secondDone);
    });
    // The wait happens before the release, so it succeeds only if the second thread finished while
    // the first was still blocked.
    const DWORD waited = WaitForSingleObject(secondDone, 60'000);
    SetEvent(g_hold.release);
    held.join();
    other.join();
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0)) << "the second recognition waited for the first's activation";
    ASSERT_TRUE(first.ok && second.ok);
    // The set published first stays; the later one was given back whole.
    EXPECT_EQ(first.engine.Get(), second.engine.Get());
    EXPECT_EQ(first.language.Get(), second.language.Get());
    EXPECT_EQ(OcrMaxImageDimension(), 2600u);
    first.Drop();
    second.Drop();
    // Five objects remain: the fixture's stream plus the four cached factories, which TearDown
    // frees by clearing the table.
    EXPECT_EQ(g_liveObjects.load(), 5) << "the test's stream and one cached set of four";
    CloseHandle(g_hold.held);
    CloseHandle(g_hold.release);
    CloseHandle(secondDone);
    // Clearing the handles keeps later activations from touching closed events.
    g_hold.held = g_hold.release = nullptr;
}

}  // namespace
#endif  // _WIN32
