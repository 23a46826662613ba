// Linux stand-in of the GUI toolkit: menu bars, status bars and shortcuts of
// the model.
#include "platform/host/gui_model_host.h"

namespace platform {
using namespace hostgui;

// ---- Menus --------------------------------------------------------------

bool CreateMenuBar(int menu, int window) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || menu == 0) return false;
    if (w->menuBar) m.menus.erase(w->menuBar);
    m.menus[menu] = MenuModel{window, {}};
    kept::AddMenu(menu, window);
    w->menuBar = menu;
    m.buildingMenu = menu;
    m.buildingDepth = 0;
    return true;
}

namespace {

void AddEntry(host::MenuEntry::Kind kind, int event, std::u16string_view text, int depth) {
    Model& m = M();
    auto it = m.menus.find(m.buildingMenu);
    if (it == m.menus.end()) return;
    it->second.entries.push_back(host::MenuEntry{kind, event, std::u16string(text), depth, true});
    if (kind == host::MenuEntry::Kind::Item) kept::AddMenuEvent(m.buildingMenu, event);
}

// The n-th entry of a kind in a menu, or null.
host::MenuEntry* NthEntry(MenuModel& menu, host::MenuEntry::Kind kind, int n) {
    for (auto& e : menu.entries) {
        if (e.kind == kind && n-- == 0) return &e;
    }
    return nullptr;
}

// A change of a menu bar's entries, on the menu's own thread now or at that
// thread's next turn.
void ChangeEntries(int menu, const std::function<void(MenuModel&)>& change) {
    LateBeforeChange([menu] { return kept::WhereIsMenu(menu); });
    auto apply = [menu, change] {
        Model& m = M();
        Lock lock(m.lock);
        auto it = m.menus.find(menu);
        if (it != m.menus.end()) change(it->second);
    };
    if (kept::ChangeMenuTexts(menu, apply) == kept::Where::Here) apply();
}

}  // namespace

void AddMenuTitle(std::u16string_view text) {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    m.buildingDepth = 1;
    AddEntry(host::MenuEntry::Kind::Title, 0, text, 0);
}

void OpenSubMenu(std::u16string_view text) {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    AddEntry(host::MenuEntry::Kind::SubMenu, 0, text, m.buildingDepth);
    ++m.buildingDepth;
}

void CloseSubMenu() {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    if (m.buildingDepth > 1) --m.buildingDepth;
}

void AddMenuItem(int event, std::u16string_view text) {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    AddEntry(host::MenuEntry::Kind::Item, event, text, m.buildingDepth);
}

void AddMenuSeparator() {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    AddEntry(host::MenuEntry::Kind::Separator, 0, u"", m.buildingDepth);
}

void SetMenuTitleText(int menu, int titlePosition, std::u16string_view text) {
    ChangeEntries(menu, [titlePosition, text = std::u16string(text)](MenuModel& model) {
        if (auto* e = NthEntry(model, host::MenuEntry::Kind::Title, titlePosition)) e->text = text;
    });
}

void SetSubMenuText(int menu, int subMenuIndex, std::u16string_view text) {
    ChangeEntries(menu, [subMenuIndex, text = std::u16string(text)](MenuModel& model) {
        if (auto* e = NthEntry(model, host::MenuEntry::Kind::SubMenu, subMenuIndex)) e->text = text;
    });
}

void SetMenuItemText(int menu, int event, std::u16string_view text) {
    ChangeEntries(menu, [event, text = std::u16string(text)](MenuModel& model) {
        for (auto& e : model.entries) {
            if (e.kind == host::MenuEntry::Kind::Item && e.event == event) e.text = text;
        }
    });
}

void EnableMenuItem(int menu, int event, bool enabled) {
    LateBeforeChange([menu] { return kept::WhereIsMenu(menu); });
    auto apply = [menu, event, enabled] {
        Model& m = M();
        Lock lock(m.lock);
        auto it = m.menus.find(menu);
        if (it == m.menus.end()) return;
        for (auto& e : it->second.entries) {
            if (e.kind == host::MenuEntry::Kind::Item && e.event == event) e.enabled = enabled;
        }
    };
    if (kept::ChangeMenuItemEnabled(menu, event, enabled, apply) == kept::Where::Here) apply();
}

bool IsMenuItemEnabled(int menu, int event) {
    switch (kept::WhereIsMenu(menu)) {
        case kept::Where::Missing: return false;
        case kept::Where::Elsewhere: return kept::IsMenuItemEnabled(menu, event);
        case kept::Where::Here: break;
    }
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    if (it == m.menus.end()) return false;
    for (auto& e : it->second.entries) {
        if (e.kind == host::MenuEntry::Kind::Item && e.event == event) return e.enabled;
    }
    return false;
}

// ---- Status bars --------------------------------------------------------

bool CreateStatusBar(int statusBar, int window, const std::vector<int>& fieldWidths) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || statusBar == 0 || fieldWidths.empty()) return false;
    if (w->statusBar) m.statusBars.erase(w->statusBar);
    m.statusBars[statusBar] =
        StatusModel{window, fieldWidths, std::vector<std::u16string>(fieldWidths.size())};
    kept::AddStatusBar(statusBar, window);
    w->statusBar = statusBar;
    return true;
}

void SetStatusText(int statusBar, int field, std::u16string_view text) {
    LateBeforeChange([statusBar] { return kept::WhereIsStatusBar(statusBar); });
    auto apply = [statusBar, field, text = std::u16string(text)] {
        Model& m = M();
        Lock lock(m.lock);
        auto it = m.statusBars.find(statusBar);
        if (it == m.statusBars.end() || field < 0 ||
            field >= static_cast<int>(it->second.texts.size())) {
            return;
        }
        it->second.texts[field] = text;
    };
    if (kept::ChangeStatusBar(statusBar, apply) == kept::Where::Here) apply();
}

// ---- Shortcuts ----------------------------------------------------------

bool AddShortcut(int window, int virtualKey, unsigned modifiers, int event) {
    LateBeforeChange([window] { return kept::WhereIsWindow(window); });
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || virtualKey <= 0 || virtualKey > 0xFE) return false;
    for (auto& s : w->shortcuts) {
        if (s.virtualKey == virtualKey && s.modifiers == modifiers) {
            s.event = event;
            return true;
        }
    }
    w->shortcuts.push_back(host::Shortcut{virtualKey, modifiers, event});
    return true;
}

void RemoveShortcut(int window, int virtualKey, unsigned modifiers) {
    LateBeforeChange([window] { return kept::WhereIsWindow(window); });
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return;
    std::erase_if(w->shortcuts, [&](const host::Shortcut& s) {
        return s.virtualKey == virtualKey && s.modifiers == modifiers;
    });
}

int ShortcutEvent(int window, int virtualKey, unsigned modifiers) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return 0;
    for (const auto& s : w->shortcuts) {
        if (s.virtualKey == virtualKey && s.modifiers == modifiers) return s.event;
    }
    return 0;
}

// ---- Inspection and the user's menu choices ------------------------------

namespace host {

std::vector<MenuEntry> MenuEntries(int menu) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    return it == m.menus.end() ? std::vector<MenuEntry>{} : it->second.entries;
}

std::vector<Shortcut> ShortcutsOf(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->shortcuts : std::vector<Shortcut>{};
}

std::u16string StatusText(int statusBar, int field) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.statusBars.find(statusBar);
    if (it == m.statusBars.end() || field < 0 ||
        field >= static_cast<int>(it->second.texts.size())) {
        return u"";
    }
    return it->second.texts[field];
}

std::vector<int> StatusFieldWidths(int statusBar) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.statusBars.find(statusBar);
    return it == m.statusBars.end() ? std::vector<int>{} : it->second.widths;
}

bool ChooseMenuItem(int window, int event) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || !w->menuBar) return false;
    auto it = m.menus.find(w->menuBar);
    if (it == m.menus.end()) return false;
    for (const auto& e : it->second.entries) {
        if (e.kind == MenuEntry::Kind::Item && e.event == event && e.enabled) {
            m.queue.push_back({EventKind::Menu, window, event, 0});
            return true;
        }
    }
    return false;
}

}  // namespace host
}  // namespace platform
