/*
 * Builds the modal port chooser and runs its own event loop until the user accepts, cancels or
 * closes it. AddControl places each control and gives it the interface font; GetMidiPort opens the
 * window, binds Return and Escape as shortcut events, fills the list, selects its first entry and
 * waits. On every path after a successful open the window is closed before the list's selected
 * index or -1 is returned.
 */
#include "vdjlink/midi_port_chooser.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "platform/gui.h"

namespace vdjlink {
namespace {

constexpr bool kTraceGetMidiPort = true;
constexpr int kInterfaceFont = 1;
constexpr int kEventReturn = 13;
constexpr int kEventEscape = 27;

// Gives false when the control cannot be created, and then sets no font.
bool AddControl(platform::ControlKind kind, int number, int x, int y, int width, int height,
                std::u16string_view text) {
    platform::ControlLayout layout;
    layout.number = number;
    layout.kind = kind;
    layout.x = x;
    layout.y = y;
    layout.width = width;
    layout.height = height;
    layout.text = std::u16string(text);
    if (!platform::CreateControl(kMidiPortWindow, layout)) return false;
    platform::SetControlFont(number, kInterfaceFont);
    return true;
}

}  // namespace

int GetMidiPort(std::u16string_view title, std::u16string_view label, const std::vector<std::u16string>& names,
                std::intptr_t parent) {
    const core::ProcedureTrace trace(kTraceGetMidiPort, u"GetMidiPort");
    int result = -1;
    if (!platform::OpenWindow({.number = kMidiPortWindow,
                               .title = std::u16string(title),
                               .width = 500,
                               .height = 400,
                               .flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred,
                               .ownerHandle = parent})) {
        core::DebugLog(kTraceGetMidiPort, u"    The port chooser could not be opened.");
        return kMidiPortChooserRefused;
    }
    platform::AddShortcut(kMidiPortWindow, platform::kKeyReturn, 0, kEventReturn);
    platform::AddShortcut(kMidiPortWindow, platform::kKeyEscape, 0, kEventEscape);
    // The && chain stops at the first control that fails, so later ones are never created; the
    // window is then closed and -1 returned, which callers read as no choice rather than
    // kMidiPortChooserRefused.
    const bool built = AddControl(platform::ControlKind::Label, kMidiPortLabel, 10, 10, 480, 40, label) &&
                       AddControl(platform::ControlKind::ListBox, kMidiPortList, 10, 60, 480, 280, u"") &&
                       AddControl(platform::ControlKind::Button, kMidiPortSelect, 280, 350, 100, 40, u"Select") &&
                       AddControl(platform::ControlKind::Button, kMidiPortCancel, 390, 350, 100, 40, u"Cancel");
    if (!built) {
        platform::CloseWindow(kMidiPortWindow);
        return -1;
    }
    for (const std::u16string& name : names) platform::AddItem(kMidiPortList, name);
    platform::SetControlState(kMidiPortList, 0);
    platform::SetFocusedControl(kMidiPortList);

    for (;;) {
        const platform::Event event = platform::WaitEvent();
        // Events of other windows are skipped, so only this window can end the loop.
        if (event.window != kMidiPortWindow) continue;
        if (event.kind == platform::EventKind::CloseWindow) break;
        if (event.kind == platform::EventKind::Menu && event.object == kEventEscape) break;
        // Return goes by focus: Cancel ends with -1, the list or Select accepts, and any other
        // focus keeps the window open.
        if (event.kind == platform::EventKind::Menu && event.object == kEventReturn) {
            const int focus = platform::FocusedControl();
            if (focus == kMidiPortCancel) break;
            if (focus == kMidiPortList || focus == kMidiPortSelect) {
                // The list's selected index is the result, e.g. 2 when the third name is selected.
                result = platform::GetControlState(kMidiPortList);
                break;
            }
            continue;
        }
        if (event.kind == platform::EventKind::Control && event.type == platform::kEventLeftClick) {
            if (event.object == kMidiPortCancel) break;
            if (event.object == kMidiPortSelect) {
                result = platform::GetControlState(kMidiPortList);
                break;
            }
        }
    }
    platform::CloseWindow(kMidiPortWindow);
    core::DebugLog(kTraceGetMidiPort, [&] { return u"    Chosen entry: " + core::NumberToText(result); });
    return result;
}

}  // namespace vdjlink
