// Windows side of the GUI toolkit: menu bars, status bars and shortcuts
// (accelerator tables). Changes of menu items and status texts from another
// thread are queued for the window's own thread (platform/gui_kept.h).
#include <algorithm>

#include "platform/win32/gui_toolkit_win32.h"

namespace platform {
namespace wingui {

// Shortcuts are checked first, then the items of the window's menu bar. MenuRec.events holds every
// item added while building, including those in sub-menus.
bool IsRegisteredEvent(int window, int id) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return false;
    for (const ACCEL& a : it->second.shortcuts) {
        if (a.cmd == id) return true;
    }
    // A window without a menu bar has menu 0, which CreateMenuBar never records, so the lookup
    // fails and the answer is false.
    auto menu = t.menus.find(it->second.menu);
    return menu != t.menus.end() &&
           std::find(menu->second.events.begin(), menu->second.events.end(), id) !=
               menu->second.events.end();
}

}  // namespace wingui

using namespace wingui;

// ---- Menus and status bars ----------------------------------------------

bool CreateMenuBar(int menu, int window) {
    kept::RunQueuedChanges();
    HWND hwnd = WindowHwnd(window);
    // Number 0 is refused because WindowRec.menu uses 0 for no menu.
    if (!hwnd || menu == 0) return false;
    HMENU bar = CreateMenu();
    if (!bar) return false;
    HMENU old = GetMenu(hwnd);
    // If attaching the new bar fails, it is destroyed and the window keeps its old menu.
    if (!SetMenu(hwnd, bar)) {
        DestroyMenu(bar);
        return false;
    }
    // The old menu is destroyed only after the new bar is attached, so the window never points at
    // a freed menu.
    if (old) DestroyMenu(old);
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        WindowRec& w = t.windows[window];
        // The window's previous menu number is dropped, since its handle was destroyed above.
        if (w.menu) t.menus.erase(w.menu);
        w.menu = menu;
        MenuRec rec;
        rec.window = window;
        rec.bar = bar;
        t.menus[menu] = rec;
        // This bar becomes the target of the AddMenuTitle, OpenSubMenu, AddMenuItem and
        // AddMenuSeparator calls that follow, until the next CreateMenuBar.
        t.buildingMenu = menu;
    }
    kept::AddMenu(menu, window);
    // This must come after SetMenu, because OuterSize asks GetMenu whether a menu bar takes room.
    SizeWindow(window, false);  // the inner size stays as asked
    return true;
}

namespace {

// The record of the menu being built, or null when none is being built or its record was replaced.
MenuRec* Building(Toolkit& t) {
    auto it = t.menus.find(t.buildingMenu);
    return it == t.menus.end() ? nullptr : &it->second;
}

// Every menu handle below (and with) `menu`, for item lookups.
void CollectMenus(HMENU menu, std::vector<HMENU>& out) {
    // Depth-first: each menu is listed before its sub-menus, so the bar itself comes first.
    out.push_back(menu);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) CollectMenus(sub, out);
    }
}

// MIIM_STRING changes only the label. TRUE addresses the item by position, not by command.
void SetItemLabel(HMENU menu, UINT position, std::u16string_view text) {
    std::wstring value = Wide(text);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = value.data();
    SetMenuItemInfoW(menu, position, TRUE, &info);
}

HMENU MenuBarOf(int menu, int* window = nullptr) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.menus.find(menu);
    if (it == t.menus.end()) return nullptr;
    // Optionally also reports the window that owns the bar. An unknown menu gives a null bar and
    // leaves *window unchanged.
    if (window) *window = it->second.window;
    return it->second.bar;
}

}  // namespace

void AddMenuTitle(std::u16string_view text) {
    HWND window = nullptr;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        MenuRec* m = Building(t);
        if (!m) return;
        HMENU popup = CreatePopupMenu();
        if (!popup) return;
        // The bar does not own a popup it failed to append, so the popup is destroyed here.
        if (!AppendMenuW(m->bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                         Wide(text).c_str())) {
            DestroyMenu(popup);
            return;
        }
        m->titles.push_back(popup);
        // The stack is reset to this title alone. Sub-menus left open under the previous title are
        // closed, and new items go into the new title.
        m->building.assign(1, popup);
        window = t.windows[m->window].hwnd;
    }
    // Redrawn after the lock is released, so the new title shows on the bar.
    DrawMenuBar(window);
}

void OpenSubMenu(std::u16string_view text) {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    // A title must exist first. Without one, building is empty and the call does nothing.
    if (!m || m->building.empty()) return;
    HMENU popup = CreatePopupMenu();
    HMENU parent = m->building.back();
    // Taken before the append, so it is the new entry's index: a parent with 3 items gives
    // position 3.
    const int position = GetMenuItemCount(parent);
    if (!popup || !AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                               Wide(text).c_str())) {
        if (popup) DestroyMenu(popup);
        return;
    }
    // Entries are kept in the order sub-menus were opened across the whole bar. SetSubMenuText's
    // index counts in this order, so the second OpenSubMenu is index 1.
    m->subMenus.emplace_back(parent, position);
    m->building.push_back(popup);
}

void CloseSubMenu() {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    // A size above 1 keeps the title on the stack, so extra closes are ignored.
    if (m && m->building.size() > 1) m->building.pop_back();
}

void AddMenuItem(int event, std::u16string_view text) {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    // Item IDs come back as a 16-bit command, so events are limited to 1..0xFFFF; anything else
    // adds no item.
    if (!m || m->building.empty() || event <= 0 || event > 0xFFFF) return;
    if (AppendMenuW(m->building.back(), MF_STRING, static_cast<UINT_PTR>(event), Wide(text).c_str())) {
        m->events.push_back(event);
        // Only items that were actually appended are recorded in MenuRec.events and reported to
        // kept.
        kept::AddMenuEvent(t.buildingMenu, event);
    }
}

void AddMenuSeparator() {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    if (m && !m->building.empty()) AppendMenuW(m->building.back(), MF_SEPARATOR, 0, nullptr);
}

void SetMenuTitleText(int menu, int titlePosition, std::u16string_view text) {
    // The text is copied into the lambda because the view may not outlive a change that kept holds
    // for later.
    auto apply = [menu, titlePosition, text = std::u16string(text)] {
        int window = 0;
        HMENU bar = MenuBarOf(menu, &window);
        // The position is checked against the bar's current item count, so the label change only
        // runs for an existing title.
        if (!bar || titlePosition < 0 || titlePosition >= GetMenuItemCount(bar)) return;
        SetItemLabel(bar, static_cast<UINT>(titlePosition), text);
        DrawMenuBar(WindowHwnd(window));
    };
    if (kept::ChangeMenuTexts(menu, apply) == kept::Where::Here) apply();
}

void SetSubMenuText(int menu, int subMenuIndex, std::u16string_view text) {
    auto apply = [menu, subMenuIndex, text = std::u16string(text)] {
        std::pair<HMENU, int> where{nullptr, 0};
        {
            Toolkit& t = T();
            Lock lock(t.lock);
            auto it = t.menus.find(menu);
            if (it == t.menus.end() || subMenuIndex < 0 ||
                subMenuIndex >= static_cast<int>(it->second.subMenus.size())) {
                return;
            }
            where = it->second.subMenus[subMenuIndex];
        }
        // The label is set after the lock is released; the parent and position were copied under
        // it.
        SetItemLabel(where.first, static_cast<UINT>(where.second), text);
    };
    if (kept::ChangeMenuTexts(menu, apply) == kept::Where::Here) apply();
}

namespace {
// Runs `change` on every item (not sub-menu) of the menu bar with this event.
void ForEachItem(int menu, int event, const std::function<void(HMENU, UINT)>& change) {
    // Searches the bar and every sub-menu, so each item with this event changes, wherever it
    // appears. Sub-menu entries are skipped.
    HMENU bar = MenuBarOf(menu);
    if (!bar) return;
    std::vector<HMENU> all;
    CollectMenus(bar, all);
    for (HMENU m : all) {
        const int count = GetMenuItemCount(m);
        for (int i = 0; i < count; ++i) {
            if (!GetSubMenu(m, i) && GetMenuItemID(m, i) == static_cast<UINT>(event)) {
                change(m, static_cast<UINT>(i));
            }
        }
    }
}
}  // namespace

void SetMenuItemText(int menu, int event, std::u16string_view text) {
    auto apply = [menu, event, text = std::u16string(text)] {
        // Capturing the text by reference is fine here, because ForEachItem calls back before it
        // returns.
        ForEachItem(menu, event, [&](HMENU m, UINT position) { SetItemLabel(m, position, text); });
    };
    if (kept::ChangeMenuTexts(menu, apply) == kept::Where::Here) apply();
}

void EnableMenuItem(int menu, int event, bool enabled) {
    auto apply = [menu, event, enabled] {
        ForEachItem(menu, event, [&](HMENU m, UINT position) {
            ::EnableMenuItem(m, position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        });
    };
    // kept is given the enabled state as well, so IsMenuItemEnabled can answer from kept on other
    // threads.
    if (kept::ChangeMenuItemEnabled(menu, event, enabled, apply) == kept::Where::Here) apply();
}

bool IsMenuItemEnabled(int menu, int event) {
    // Missing answers false, Elsewhere answers from kept's value, and only Here reads the real
    // menu.
    switch (kept::WhereIsMenu(menu)) {
        case kept::Where::Missing: return false;
        case kept::Where::Elsewhere: return kept::IsMenuItemEnabled(menu, event);
        case kept::Where::Here: break;
    }
    HMENU bar = MenuBarOf(menu);
    if (!bar) return false;
    // MF_BYCOMMAND also searches sub-menus and uses the first item with this ID. It returns -1
    // when none is found, which counts as disabled.
    const UINT state = GetMenuState(bar, static_cast<UINT>(event), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

bool CreateStatusBar(int statusBar, int window, const std::vector<int>& fieldWidths) {
    kept::RunQueuedChanges();
    HWND parent = WindowHwnd(window);
    // The number becomes the control ID, so it must be 1..0xFFFF. The bar needs at least one
    // field.
    if (!parent || statusBar <= 0 || statusBar > 0xFFFF || fieldWidths.empty()) return false;
    // Created with zero size. The WM_SIZE sent by SetStatusParts fits it to the parent.
    HWND hwnd = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(statusBar)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    StatusRec rec{window, hwnd, fieldWidths};
    UINT dpi = 96;
    HWND old = nullptr;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        WindowRec& w = t.windows[window];
        // A previous bar's record is removed under the lock, but its window is destroyed only
        // after the lock is released.
        if (w.statusBar) {
            auto it = t.statusBars.find(w.statusBar);
            if (it != t.statusBars.end()) old = it->second.hwnd;
            t.statusBars.erase(w.statusBar);
        }
        w.statusBar = statusBar;
        t.statusBars[statusBar] = rec;
        dpi = w.dpi;
    }
    kept::AddStatusBar(statusBar, window);
    if (old) DestroyWindow(old);
    SetStatusParts(rec, dpi);
    return true;
}

void SetStatusText(int statusBar, int field, std::u16string_view text) {
    // The text is converted to wide form once, when the call is made, so a change applied later
    // still has it.
    auto apply = [statusBar, field, text = Wide(text)] {
        HWND hwnd = nullptr;
        {
            Toolkit& t = T();
            Lock lock(t.lock);
            auto it = t.statusBars.find(statusBar);
            // Fields are counted by the stored widths, so an index outside that count is ignored.
            if (it == t.statusBars.end() || field < 0 ||
                field >= static_cast<int>(it->second.widths.size())) {
                return;
            }
            hwnd = it->second.hwnd;
        }
        SendMessageW(hwnd, SB_SETTEXTW, static_cast<WPARAM>(field), reinterpret_cast<LPARAM>(text.c_str()));
    };
    if (kept::ChangeStatusBar(statusBar, apply) == kept::Where::Here) apply();
}

// ---- Shortcuts ----------------------------------------------------------

namespace {
void RebuildAccelerators(WindowRec& w) {
    // The table is rebuilt from the whole list after every change. An empty list leaves no table.
    if (w.accel) DestroyAcceleratorTable(w.accel);
    w.accel = w.shortcuts.empty()
                  ? nullptr
                  : CreateAcceleratorTableW(w.shortcuts.data(), static_cast<int>(w.shortcuts.size()));
}

BYTE AccelFlags(unsigned modifiers) {
    // FVIRTKEY makes the key a virtual-key code. Shift plus Control gives FVIRTKEY | FSHIFT |
    // FCONTROL.
    BYTE flags = FVIRTKEY;
    if (modifiers & kShift) flags |= FSHIFT;
    if (modifiers & kControl) flags |= FCONTROL;
    if (modifiers & kAlt) flags |= FALT;
    return flags;
}
}  // namespace

bool AddShortcut(int window, int virtualKey, unsigned modifiers, int event) {
    // Virtual keys run from 1 to 0xFE, and the event must fit the 16-bit cmd field of ACCEL.
    if (virtualKey <= 0 || virtualKey > 0xFE || event <= 0 || event > 0xFFFF) return false;
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return false;
    const BYTE flags = AccelFlags(modifiers);
    auto& list = it->second.shortcuts;
    // A key with the same modifiers replaces any earlier shortcut, so each combination keeps a
    // single event.
    std::erase_if(list, [&](const ACCEL& a) { return a.key == virtualKey && a.fVirt == flags; });
    list.push_back(ACCEL{flags, static_cast<WORD>(virtualKey), static_cast<WORD>(event)});
    RebuildAccelerators(it->second);
    // True only if a table could be built from the updated list.
    return it->second.accel != nullptr;
}

void RemoveShortcut(int window, int virtualKey, unsigned modifiers) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return;
    const BYTE flags = AccelFlags(modifiers);
    std::erase_if(it->second.shortcuts,
                  [&](const ACCEL& a) { return a.key == virtualKey && a.fVirt == flags; });
    // The table is rebuilt even when no entry matched.
    RebuildAccelerators(it->second);
}

int ShortcutEvent(int window, int virtualKey, unsigned modifiers) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return 0;
    const BYTE flags = AccelFlags(modifiers);
    for (const ACCEL& a : it->second.shortcuts) {
        // Modifiers must match exactly, so Ctrl+S does not match a shortcut registered as
        // Ctrl+Shift+S. The result is 0 when nothing matches.
        if (a.key == virtualKey && a.fVirt == flags) return a.cmd;
    }
    return 0;
}

}  // namespace platform
