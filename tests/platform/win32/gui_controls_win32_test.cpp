// The Windows controls as a screen reader and the eye find them: the label
// created just before a control precedes it in the tab order, a control
// given a name has a hidden label just before it, and a push button shows
// its caption's line breaks.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <iostream>
#include <optional>
#include <string>

#include "platform/gui.h"

namespace {

using namespace platform;

HWND Hwnd(int control) { return reinterpret_cast<HWND>(ControlHandle(control)); }

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// The name the system's accessibility layer gives the control, or nothing
// when the layer is not there to ask (as under some Wine versions).
std::optional<std::wstring> AccessibleName(HWND hwnd) {
    HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    if (!oleacc) return std::nullopt;
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    const auto fromWindow =
        reinterpret_cast<FromWindow>(reinterpret_cast<void*>(GetProcAddress(oleacc, "AccessibleObjectFromWindow")));
    static const IID kIAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    IAccessible* accessible = nullptr;
    std::optional<std::wstring> name;
    if (fromWindow && SUCCEEDED(fromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                           reinterpret_cast<void**>(&accessible))) &&
        accessible) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        if (accessible->get_accName(self, &text) == S_OK && text) name = std::wstring(text, SysStringLen(text));
        if (text) SysFreeString(text);
        accessible->Release();
    }
    FreeLibrary(oleacc);
    return name;
}

TEST(GuiControlsWin32, APushButtonShowsTheLineBreaksOfItsCaption) {
    ASSERT_TRUE(OpenWindow({.number = 765, .title = u"Button", .width = 400, .height = 120,
                            .flags = kWindowCentred | kWindowSystemMenu}));
    ASSERT_TRUE(CreateControl(765, {.number = 766, .kind = ControlKind::Button, .x = 10, .y = 10, .width = 380,
                                    .height = 80, .text = u"Make a Donation.\r\nIf you find this useful"}));
    EXPECT_NE(GetWindowLongW(Hwnd(766), GWL_STYLE) & BS_MULTILINE, 0);
    CloseWindow(765);
    while (WaitEvent(0).kind != EventKind::None) {
    }
}

TEST(GuiControlsWin32, LabelsAndNamesPrecedeTheirControlsInTheTabOrder) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(OpenWindow({.number = 760, .title = u"Names", .width = 400, .height = 300,
                            .flags = kWindowCentred | kWindowSystemMenu}));
    ASSERT_TRUE(CreateControl(760, {.number = 761, .kind = ControlKind::Label, .x = 10, .y = 10, .width = 150,
                                    .height = 30, .text = u"Filter:"}));
    ASSERT_TRUE(CreateControl(760, {.number = 762, .kind = ControlKind::Edit, .x = 170, .y = 10, .width = 200,
                                    .height = 30, .text = {}}));
    ASSERT_TRUE(CreateControl(760, {.number = 763, .kind = ControlKind::ListBox, .x = 10, .y = 50, .width = 380,
                                    .height = 150, .text = {}, .name = u"Settings"}));

    // The edit field's label stands just before it.
    EXPECT_EQ(GetWindow(Hwnd(762), GW_HWNDPREV), Hwnd(761));
    // The list's name is a hidden label just before it.
    const HWND named = GetWindow(Hwnd(763), GW_HWNDPREV);
    ASSERT_NE(named, nullptr);
    EXPECT_NE(named, Hwnd(762));
    EXPECT_EQ(ClassOf(named), L"Static");
    EXPECT_EQ(TextOf(named), L"Settings");
    EXPECT_FALSE(IsWindowVisible(named));
    if (const auto name = AccessibleName(Hwnd(763))) {
        EXPECT_EQ(*name, L"Settings");
    } else {
        std::cout << "no accessible name to compare: the accessibility layer gave none\n";
    }

    // The hidden label goes with its control.
    RemoveControl(763);
    EXPECT_FALSE(IsWindow(named));

    CloseWindow(760);
    while (WaitEvent(0).kind != EventKind::None) {
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
#endif
