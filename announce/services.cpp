#include "announce/services.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "vdjlink/link_services.h"

namespace announce {

namespace {

struct Services {
    std::function<void()> disableMenus;
    std::function<void()> enableMenus;
    std::function<std::intptr_t()> isVDJRunning;
    std::function<void(std::u16string_view, std::u16string_view)> check81SaveUpdateSetting;
    std::function<void(std::intptr_t, std::int32_t)> checkOCRWindow;
    MenuEntrySearch menuEntrySearch;
    std::function<std::u16string()> currentKeymapName;
};

std::mutex g_lock;
Services g_services;

// A copy of one registration taken under the lock, so the call itself runs
// without it (a registered function may take its time or register again).
template <class Function>
Function Registered(Function Services::*member) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_services.*member;
}

template <class Function>
void Register(Function Services::*member, Function function) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_services.*member = std::move(function);
}

}  // namespace

void SetDisableMenusAndControls(std::function<void()> disable) {
    Register(&Services::disableMenus, std::move(disable));
}

void SetEnableMenusAndControls(std::function<void()> enable) {
    Register(&Services::enableMenus, std::move(enable));
}

void SetIsVDJRunning(std::function<std::intptr_t()> lookup) { Register(&Services::isVDJRunning, std::move(lookup)); }

void SetCheck81SaveUpdateSetting(
    std::function<void(std::u16string_view mode, std::u16string_view executablePath)> check) {
    Register(&Services::check81SaveUpdateSetting, std::move(check));
}

void SetCheckOCRWindow(std::function<void(std::intptr_t window, std::int32_t clear)> check) {
    Register(&Services::checkOCRWindow, std::move(check));
}

void SetGetPositionOfTextInOCRList(MenuEntrySearch search) {
    Register(&Services::menuEntrySearch, std::move(search));
}

void SetGetCurrentKeymapName(std::function<std::u16string()> lookup) {
    Register(&Services::currentKeymapName, std::move(lookup));
}

void DisableMenusAndControls() {
    if (const auto disable = Registered(&Services::disableMenus)) disable();
}

void EnableMenusAndControls() {
    if (const auto enable = Registered(&Services::enableMenus)) enable();
}

std::intptr_t IsVDJRunning() {
    const auto lookup = Registered(&Services::isVDJRunning);
    return lookup ? lookup() : 0;
}

void Check81SaveUpdateSetting(std::u16string_view mode, std::u16string_view executablePath) {
    if (const auto check = Registered(&Services::check81SaveUpdateSetting)) check(mode, executablePath);
}

void CheckOCRWindow(std::intptr_t window, std::int32_t clear) {
    if (const auto check = Registered(&Services::checkOCRWindow)) check(window, clear);
}

std::int32_t GetPositionOfTextInOCRList(std::u16string_view text1, std::u16string_view text2,
                                        std::u16string_view text3, std::u16string_view text4,
                                        std::u16string_view text5) {
    const auto search = Registered(&Services::menuEntrySearch);
    return search ? search(text1, text2, text3, text4, text5) : 0;
}

std::u16string GetCurrentKeymapName() {
    const auto lookup = Registered(&Services::currentKeymapName);
    return lookup ? lookup() : u"Not Set";
}

void ResetServices() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_services = Services{};
}

void RegisterServices() {
    vdjlink::SetMidiMessageHandler([](std::u16string_view header, std::u16string_view text, std::int64_t length) {
        // The length serves the diagnostics log only; no message comes near
        // the limit of 32 bits.
        ProcessMidiData(header, text, static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)));
    });
    vdjlink::SetConnectedQuery(IsVDJConnected);
}

}  // namespace announce
