// Linux stand-in of the GUI toolkit: controls and fonts of the model.
#include <algorithm>

#include "platform/host/gui_model_host.h"

namespace platform {
using namespace hostgui;

namespace {

// A change of what a control shows: made to the kept value at once and to
// the model on the control's own thread, now or at that thread's next turn.
void ChangeValue(int control, const std::function<void(kept::ControlValue&)>& change) {
    LateBeforeChange([control] { return kept::WhereIsControl(control); });
    auto apply = [control, change] {
        Model& m = M();
        Lock lock(m.lock);
        if (ControlModel* c = FindControl(m, control)) change(c->value);
    };
    if (kept::ChangeControl(control, change, apply) == kept::Where::Here) {
        apply();
        kept::ReadBack(control);
    }
}

// Any other change of a control (its columns, its font).
void ChangeModel(int control, const std::function<void(Model&, ControlModel&)>& change) {
    LateBeforeChange([control] { return kept::WhereIsControl(control); });
    auto apply = [control, change] {
        Model& m = M();
        Lock lock(m.lock);
        if (ControlModel* c = FindControl(m, control)) change(m, *c);
    };
    if (kept::ChangeControl(control, [](kept::ControlValue&) {}, apply) == kept::Where::Here) apply();
}

// `read` of what the control shows: the model itself on the control's own
// thread, the kept value elsewhere.
template <class Result, class Read>
Result ReadValue(int control, Result fallback, Read read) {
    switch (kept::WhereIsControl(control)) {
        case kept::Where::Missing: return fallback;
        case kept::Where::Elsewhere: return kept::ReadKept(control, fallback, read);
        case kept::Where::Here: break;
    }
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c ? read(c->value) : fallback;
}

}  // namespace

// ---- Controls -----------------------------------------------------------

bool CreateControl(int window, const ControlLayout& layout) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return false;
    EraseControl(m, layout.number);
    ControlModel c;
    c.window = window;
    c.layout = layout;
    c.value = kept::InitialValue(layout);
    c.font = m.defaultFont;
    c.handle = m.nextHandle += 0x10;
    if (layout.kind == ControlKind::ReportList) {
        c.columnTitles.push_back(layout.text);
        c.columnWidths.push_back(layout.firstColumnWidth);
    }
    m.controls[layout.number] = c;
    w->controls.push_back(layout.number);
    kept::AddControl(window, layout);
    return true;
}

void RemoveControl(int control) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    EraseControl(m, control);
}

bool ControlExists(int control) {
    Model& m = M();
    Lock lock(m.lock);
    return FindControl(m, control) != nullptr;
}

std::intptr_t ControlHandle(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c ? c->handle : 0;
}

void SetControlText(int control, std::u16string_view text) {
    ChangeValue(control, [text = std::u16string(text)](kept::ControlValue& v) { kept::SetText(v, text); });
}

std::u16string GetControlText(int control) {
    return ReadValue(control, std::u16string(), [](const kept::ControlValue& v) { return kept::Text(v); });
}

void SetControlState(int control, int state) {
    ChangeValue(control, [state](kept::ControlValue& v) { kept::SetState(v, state); });
}

int GetControlState(int control) {
    return ReadValue(control, 0, [](const kept::ControlValue& v) { return v.state; });
}

void AddColumn(int control, std::u16string_view title, int width) {
    ChangeModel(control, [title = std::u16string(title), width](Model&, ControlModel& c) {
        if (c.layout.kind != ControlKind::ReportList) return;
        c.columnTitles.push_back(title);
        c.columnWidths.push_back(width);
    });
}

int AddItem(int control, std::u16string_view text, int position) {
    LateBeforeChange([control] { return kept::WhereIsControl(control); });
    int added = -1;
    const std::u16string row(text);
    auto predict = [&added, row, position](kept::ControlValue& v) { added = kept::AddItem(v, row, position); };
    auto apply = [control, row, position] {
        Model& m = M();
        Lock lock(m.lock);
        ControlModel* c = FindControl(m, control);
        return c ? kept::AddItem(c->value, row, position) : -1;
    };
    if (kept::ChangeControl(control, predict, [apply] { apply(); }) == kept::Where::Here) {
        added = apply();
        kept::ReadBack(control);
    }
    return added;
}

void RemoveItem(int control, int position) {
    ChangeValue(control, [position](kept::ControlValue& v) { kept::RemoveItem(v, position); });
}

void ClearItems(int control) {
    ChangeValue(control, [](kept::ControlValue& v) { kept::ClearItems(v); });
}

int CountItems(int control) {
    return ReadValue(control, 0, [](const kept::ControlValue& v) { return static_cast<int>(v.items.size()); });
}

std::u16string GetItemText(int control, int position, int column) {
    return ReadValue(control, std::u16string(), [position, column](const kept::ControlValue& v) {
        return kept::ItemText(v, position, column);
    });
}

void SetItemText(int control, int position, std::u16string_view text, int column) {
    ChangeValue(control, [position, text = std::u16string(text), column](kept::ControlValue& v) {
        kept::SetItemText(v, position, text, column);
    });
}

void SetItemChecked(int control, int position, bool checked) {
    ChangeValue(control, [position, checked](kept::ControlValue& v) { kept::SetItemChecked(v, position, checked); });
}

bool IsItemChecked(int control, int position) {
    return ReadValue(control, false, [position](const kept::ControlValue& v) { return kept::ItemChecked(v, position); });
}

void EnableControl(int control, bool enabled) {
    ChangeValue(control, [enabled](kept::ControlValue& v) { v.enabled = enabled; });
}

bool IsControlEnabled(int control) {
    return ReadValue(control, false, [](const kept::ControlValue& v) { return v.enabled; });
}

void ShowControl(int control, bool visible) {
    ChangeValue(control, [visible](kept::ControlValue& v) { v.visible = visible; });
}

bool IsControlVisible(int control) {
    return ReadValue(control, false, [](const kept::ControlValue& v) { return v.visible; });
}

void SetFocusedControl(int control) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !TakesFocus(c->layout.kind)) return;
    Activate(m, c->window);
    MoveFocus(m, c->window, control);
}

int FocusedControl() {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, m.active);
    return w ? w->focused : -1;
}

// ---- Fonts --------------------------------------------------------------

bool LoadFont(int font, std::u16string_view face, int points, unsigned flags) {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    if (font == 0 || face.empty() || points <= 0) return false;
    m.fonts[font] = host::FontState{std::u16string(face), points, flags};
    return true;
}

void SetControlFont(int control, int font) {
    ChangeModel(control, [font](Model& m, ControlModel& c) {
        if (font == 0 || m.fonts.count(font)) c.font = font;
    });
}

void SetDefaultFont(int font) {
    LateGuiTurn();
    Model& m = M();
    Lock lock(m.lock);
    if (font == 0 || m.fonts.count(font)) m.defaultFont = font;
}

// ---- Inspection ---------------------------------------------------------

namespace host {

std::optional<ControlState> ControlInfo(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c) return std::nullopt;
    return ControlState{c->window, c->layout, c->font, c->columnTitles, c->columnWidths, c->value.items};
}

std::vector<int> ControlsOf(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->controls : std::vector<int>{};
}

std::optional<FontState> GetFont(int font) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.fonts.find(font);
    if (it == m.fonts.end()) return std::nullopt;
    return it->second;
}

}  // namespace host
}  // namespace platform
