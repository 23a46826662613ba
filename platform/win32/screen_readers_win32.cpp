// NVDA's controller client library and JAWS's automation object.
#include "platform/screen_readers.h"

#include "platform/win32/com_support.h"

namespace platform {

using win32::Bstr;
using win32::ComRef;

// ---- NVDA ---------------------------------------------------------------------

// The library's four functions, as NVDA publishes them: each returns a
// 32-bit status, 0 for success.
using NvdaNoArgument = unsigned long(__stdcall*)();
using NvdaTextArgument = unsigned long(__stdcall*)(const wchar_t*);

struct NvdaClientLibrary {
    HMODULE module = nullptr;
    NvdaNoArgument testIfRunning = nullptr;
    NvdaTextArgument speakText = nullptr;
    NvdaTextArgument brailleMessage = nullptr;
    NvdaNoArgument cancelSpeech = nullptr;
    ~NvdaClientLibrary() {
        if (module != nullptr) FreeLibrary(module);
    }
};

namespace {

template <class F>
bool Bind(HMODULE module, const char* name, F& out) {
    FARPROC proc = GetProcAddress(module, name);
    if (proc == nullptr) return false;
    out = reinterpret_cast<F>(reinterpret_cast<void*>(proc));
    return true;
}

}  // namespace

NvdaClientRef LoadNvdaClient(std::u16string_view fullPath) {
    const std::wstring path = win32::Wide(fullPath);
    auto library = std::make_shared<NvdaClientLibrary>();
    // Only the file at this full path, with its own folder and the system
    // folder for what it needs in turn: never a library found elsewhere.
    library->module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library->module == nullptr) return nullptr;
    if (!Bind(library->module, "nvdaController_testIfRunning", library->testIfRunning) ||
        !Bind(library->module, "nvdaController_speakText", library->speakText) ||
        !Bind(library->module, "nvdaController_brailleMessage", library->brailleMessage) ||
        !Bind(library->module, "nvdaController_cancelSpeech", library->cancelSpeech)) {
        return nullptr;
    }
    return library;
}

std::int32_t NvdaTestIfRunning(NvdaClientLibrary& library) {
    return static_cast<std::int32_t>(library.testIfRunning());
}

std::int32_t NvdaSpeakText(NvdaClientLibrary& library, std::u16string_view text) {
    const std::wstring words = win32::Wide(text);
    return static_cast<std::int32_t>(library.speakText(words.c_str()));
}

std::int32_t NvdaBrailleMessage(NvdaClientLibrary& library, std::u16string_view text) {
    const std::wstring words = win32::Wide(text);
    return static_cast<std::int32_t>(library.brailleMessage(words.c_str()));
}

std::int32_t NvdaCancelSpeech(NvdaClientLibrary& library) {
    return static_cast<std::int32_t>(library.cancelSpeech());
}

// ---- JAWS ---------------------------------------------------------------------

struct JawsAutomation {
    ComRef<IDispatch> object;
};

namespace {

// IDispatch's interface id, {00020400-0000-0000-C000-000000000046}.
constexpr IID kDispatchIid = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kNoIid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

}  // namespace

JawsRef CreateJawsObject() {
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"FreedomSci.JawsApi", &clsid))) return nullptr;
    auto jaws = std::make_shared<JawsAutomation>();
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, kDispatchIid, jaws->object.OutVoid())) ||
        !jaws->object) {
        return nullptr;
    }
    return jaws;
}

bool JawsSayString(JawsAutomation& jaws, std::u16string_view text, bool flush) {
    wchar_t methodName[] = L"SayString";
    LPOLESTR names[] = {methodName};
    DISPID method = 0;
    if (FAILED(jaws.object->GetIDsOfNames(kNoIid, names, 1, LOCALE_USER_DEFAULT, &method))) return false;
    Bstr words(text);
    // Arguments travel last first: the flush flag, then the text.
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[0].vt = VT_BOOL;
    arguments[0].boolVal = flush ? VARIANT_TRUE : VARIANT_FALSE;
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = words.Get();
    DISPPARAMS parameters{arguments, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = jaws.object->Invoke(method, kNoIid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                           &result, nullptr, nullptr);
    VariantClear(&result);
    return SUCCEEDED(hr);
}

}  // namespace platform
