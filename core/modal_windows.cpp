#include "core/modal_windows.h"

#include <atomic>

#include "core/text.h"
#include "platform/gui.h"

namespace core {
namespace {

// Whether the progress notice counts as shown: the calls alternate on this,
// not on whether window 876 happens to be open.
std::atomic<bool> g_progressShown{false};

constexpr int kReturnEvent = 13;
constexpr int kEscapeEvent = 27;

std::u16string WithLineBreaks(std::u16string_view text) { return ReplaceAll(text, u"^", u"\r\n"); }

}  // namespace

void ShowTextWindow(std::u16string_view title, std::u16string_view text, int parentWindow) {
    const std::u16string shown = WithLineBreaks(text);
    platform::WindowLayout window;
    window.number = kModalWindow;
    window.title = std::u16string(title);
    window.width = 800;
    window.height = 600;
    window.flags = platform::kWindowCentred;
    window.ownerWindow = parentWindow;
    if (!platform::OpenWindow(window)) return;
    platform::AddShortcut(kModalWindow, platform::kKeyReturn, 0, kReturnEvent);
    platform::AddShortcut(kModalWindow, platform::kKeyEscape, 0, kEscapeEvent);

    platform::ControlLayout box;
    box.number = kModalText;
    box.kind = platform::ControlKind::TextBox;
    box.x = 10, box.y = 10, box.width = 780, box.height = 540;
    box.flags = platform::kReadOnly | platform::kWordWrap;
    box.name = std::u16string(title);
    platform::CreateControl(kModalWindow, box);
    platform::ControlLayout ok;
    ok.number = kModalButton;
    ok.kind = platform::ControlKind::Button;
    ok.x = 10, ok.y = 550, ok.width = 780, ok.height = 50;
    ok.text = u"OK";
    platform::CreateControl(kModalWindow, ok);

    platform::ActivateWindow(kModalWindow);
    platform::SetControlText(kModalText, shown);
    platform::SetFocusedControl(kModalText);

    for (;;) {
        const platform::Event event = platform::WaitEvent();
        if (event.kind == platform::EventKind::Menu &&
            (event.object == kReturnEvent || event.object == kEscapeEvent)) {
            break;
        }
        if (event.kind == platform::EventKind::Control && event.object == kModalButton &&
            event.type == platform::kEventLeftClick) {
            break;
        }
        if (event.kind == platform::EventKind::CloseWindow) break;
    }
    platform::CloseWindow(kModalWindow);
}

void ShowProgressWindow(std::u16string_view title, std::u16string_view text,
                        std::intptr_t parentHandle) {
    if (g_progressShown.exchange(false)) {
        platform::CloseWindow(kModalWindow);
        return;
    }
    g_progressShown = true;
    platform::WindowLayout window;
    window.number = kModalWindow;
    window.title = std::u16string(title);
    window.width = 800;
    window.height = 100;
    window.flags = platform::kWindowCentred | (parentHandle ? platform::kWindowTool : 0u);
    window.ownerHandle = parentHandle;
    if (!platform::OpenWindow(window)) return;
    platform::ControlLayout notice;
    notice.number = kModalText;
    notice.kind = platform::ControlKind::Label;
    notice.x = 10, notice.y = 10, notice.width = 780, notice.height = 80;
    notice.text = WithLineBreaks(text);
    notice.flags = platform::kLabelCentred;
    platform::CreateControl(kModalWindow, notice);
}

}  // namespace core
