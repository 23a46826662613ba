// The Windows speech engine through its automation interfaces, called
// directly on their interface tables.
#include "platform/win32/com_support.h"

#include <mmsystem.h>
#include <sapi.h>

#include "platform/speech_engine.h"

namespace platform {

using win32::Bstr;
using win32::ComRef;

ComApartment::ComApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ok_ = SUCCEEDED(hr);
}

ComApartment::~ComApartment() {
    if (ok_) CoUninitialize();
}

struct ApartmentSignal::State {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // resets as a wait takes it
};

ApartmentSignal::ApartmentSignal() : state_(std::make_unique<State>()) {}

ApartmentSignal::~ApartmentSignal() {
    if (state_->event) CloseHandle(state_->event);
}

void ApartmentSignal::Notify() {
    if (state_->event) SetEvent(state_->event);
}

void ApartmentSignal::Clear() {
    if (state_->event) ResetEvent(state_->event);
}

void ApartmentSignal::Wait() {
    HANDLE event = state_->event;
    const DWORD messages = WAIT_OBJECT_0 + (event ? 1 : 0);
    for (;;) {
        // Without an event (none could be made) the wait ends after a short
        // pause, and the caller looks at its queue again.
        const DWORD woke = event ? MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
                                 : MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke != messages) {
            if (woke == WAIT_FAILED) Sleep(20);
            return;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // This thread is never asked to end by a quit message.
            if (message.message == WM_QUIT) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void ServeSentMessages() {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

struct SapiVoiceObject {
    ComRef<ISpeechVoice> voice;
};

namespace {

bool ReadToken(ISpeechObjectTokens* tokens, LONG index, SapiToken& out) {
    ComRef<ISpeechObjectToken> token;
    if (FAILED(tokens->Item(index, token.Out())) || !token) return false;
    out.present = true;
    Bstr description;
    if (SUCCEEDED(token->GetDescription(0, description.Out())) && description.Get() != nullptr) {
        out.hasDescription = true;
        out.description = description.Text();
    }
    Bstr attributeName(u"Language");
    Bstr language;
    if (SUCCEEDED(token->GetAttribute(attributeName.Get(), language.Out()))) {
        out.hasLanguage = true;
        out.language = language.Text();
    }
    Bstr id;
    if (SUCCEEDED(token->get_Id(id.Out())) && id.Get() != nullptr) {
        out.hasId = true;
        out.id = id.Text();
    }
    return true;
}

// The category created from its class name and set to `categoryId` (never
// created when missing).
bool OpenCategory(std::u16string_view className, std::u16string_view interfaceId, std::u16string_view categoryId,
                  ComRef<ISpeechObjectTokenCategory>& category) {
    CLSID clsid;
    IID iid;
    if (!win32::ClassAndInterface(className, interfaceId, clsid, iid)) return false;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, category.OutVoid())) || !category) {
        return false;
    }
    Bstr id(categoryId);
    return SUCCEEDED(category->SetId(id.Get(), VARIANT_FALSE));
}

bool EnumerateAll(ISpeechObjectTokenCategory* category, ComRef<ISpeechObjectTokens>& tokens) {
    Bstr required(u"");
    Bstr optional(u"");
    return SUCCEEDED(category->EnumerateTokens(required.Get(), optional.Get(), tokens.Out())) && tokens;
}

bool VoiceTokens(ISpeechVoice* voice, ComRef<ISpeechObjectTokens>& tokens) {
    Bstr required(u"");
    Bstr optional(u"");
    return SUCCEEDED(voice->GetVoices(required.Get(), optional.Get(), tokens.Out())) && tokens;
}

}  // namespace

SapiVoiceRef CreateSapiVoice(std::u16string_view className, std::u16string_view interfaceId) {
    CLSID clsid;
    IID iid;
    if (!win32::ClassAndInterface(className, interfaceId, clsid, iid)) return nullptr;
    auto object = std::make_shared<SapiVoiceObject>();
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object->voice.OutVoid())) ||
        !object->voice) {
        return nullptr;
    }
    return object;
}

bool ListSapiVoiceTokens(SapiVoiceObject& voice, std::vector<SapiToken>& out) {
    ComRef<ISpeechObjectTokens> tokens;
    if (!VoiceTokens(voice.voice.Get(), tokens)) return false;
    LONG count = 0;
    if (FAILED(tokens->get_Count(&count))) return false;
    out.assign(static_cast<std::size_t>(count > 0 ? count : 0), SapiToken{});
    for (LONG i = 0; i < count; ++i) ReadToken(tokens.Get(), i, out[static_cast<std::size_t>(i)]);
    return true;
}

bool SelectSapiVoice(SapiVoiceObject& voice, std::int32_t index) {
    ComRef<ISpeechObjectTokens> tokens;
    if (!VoiceTokens(voice.voice.Get(), tokens)) return false;
    ComRef<ISpeechObjectToken> token;
    if (FAILED(tokens->Item(index, token.Out())) || !token) return false;
    return SUCCEEDED(voice.voice->putref_Voice(token.Get()));
}

bool PutSapiVolume(SapiVoiceObject& voice, std::int32_t volume) {
    return SUCCEEDED(voice.voice->put_Volume(volume));
}

bool PutSapiRate(SapiVoiceObject& voice, std::int32_t rate) { return SUCCEEDED(voice.voice->put_Rate(rate)); }

bool SapiSpeakText(SapiVoiceObject& voice, std::u16string_view text, std::uint32_t flags,
                   std::int32_t* streamNumber) {
    Bstr words(text);
    LONG stream = 0;
    if (FAILED(voice.voice->Speak(words.Get(), static_cast<SpeechVoiceSpeakFlags>(flags), &stream))) return false;
    if (streamNumber != nullptr) *streamNumber = stream;
    return true;
}

bool PauseSapiVoice(SapiVoiceObject& voice) { return SUCCEEDED(voice.voice->Pause()); }

std::int32_t SapiRunningState(SapiVoiceObject& voice) {
    ComRef<ISpeechVoiceStatus> status;
    if (FAILED(voice.voice->get_Status(status.Out())) || !status) return -1;
    SpeechRunState state{};
    if (FAILED(status->get_RunningState(&state))) return -1;
    return static_cast<std::int32_t>(state);
}

SapiCategoryList ListSapiCategoryTokens(std::u16string_view className, std::u16string_view interfaceId,
                                        std::u16string_view categoryId, std::int32_t maxTokens) {
    SapiCategoryList list;
    ComRef<ISpeechObjectTokenCategory> category;
    if (!OpenCategory(className, interfaceId, categoryId, category)) return list;
    Bstr defaultId;
    if (SUCCEEDED(category->get_Default(defaultId.Out())) && defaultId.Get() != nullptr) {
        list.hasDefault = true;
        list.defaultId = defaultId.Text();
    }
    ComRef<ISpeechObjectTokens> tokens;
    if (!EnumerateAll(category.Get(), tokens)) return list;
    LONG count = 0;
    if (FAILED(tokens->get_Count(&count))) return list;
    if (count > maxTokens) count = maxTokens;
    list.tokens.assign(static_cast<std::size_t>(count > 0 ? count : 0), SapiToken{});
    for (LONG i = 0; i < count; ++i) ReadToken(tokens.Get(), i, list.tokens[static_cast<std::size_t>(i)]);
    list.ok = true;
    return list;
}

bool SetSapiVoiceAudioOutput(SapiVoiceObject& voice, std::u16string_view className,
                             std::u16string_view interfaceId, std::u16string_view categoryId,
                             std::int32_t index) {
    ComRef<ISpeechObjectTokenCategory> category;
    if (!OpenCategory(className, interfaceId, categoryId, category)) return false;
    ComRef<ISpeechObjectTokens> tokens;
    if (!EnumerateAll(category.Get(), tokens)) return false;
    ComRef<ISpeechObjectToken> token;
    if (FAILED(tokens->Item(index, token.Out())) || !token) return false;
    return SUCCEEDED(voice.voice->putref_AudioOutput(token.Get()));
}

}  // namespace platform
