// Windows side of the GUI toolkit: the controls. On the thread that created
// them they are read and changed directly; other threads read the kept values
// and queue their changes (platform/gui_kept.h).
#include <algorithm>

#include "platform/win32/gui_toolkit_win32.h"

namespace platform {
namespace wingui {
namespace {

}  // namespace

std::u16string WindowText(HWND hwnd) {
    std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 2, L'\0');
    const int n = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    return FromWide(buffer.data(), n > 0 ? n : 0);
}

namespace {

std::u16string ListText(HWND hwnd, ControlKind kind, int position, int column) {
    if (position < 0) return u"";
    switch (kind) {
        case ControlKind::ListBox:
        case ControlKind::DropDown: {
            if (column != 0) return u"";
            const bool list = kind == ControlKind::ListBox;
            const LRESULT length =
                SendMessageW(hwnd, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, position, 0);
            if (length < 0) return u"";
            std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
            const LRESULT n = SendMessageW(hwnd, list ? LB_GETTEXT : CB_GETLBTEXT, position,
                                           reinterpret_cast<LPARAM>(buffer.data()));
            return n < 0 ? u"" : FromWide(buffer.data(), static_cast<std::size_t>(n));
        }
        case ControlKind::ReportList: {
            if (position >= SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)) return u"";
            std::wstring buffer(1024, L'\0');
            for (;;) {
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = buffer.data();
                item.cchTextMax = static_cast<int>(buffer.size());
                const LRESULT n = SendMessageW(hwnd, LVM_GETITEMTEXTW, position,
                                               reinterpret_cast<LPARAM>(&item));
                if (n < static_cast<LRESULT>(buffer.size()) - 1 || buffer.size() >= 65536) {
                    return FromWide(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
                }
                buffer.assign(buffer.size() * 4, L'\0');
            }
        }
        default: return u"";
    }
}

int ReportColumns(HWND hwnd) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

void SetReportCell(HWND hwnd, int position, int column, std::u16string_view text) {
    std::wstring value = Wide(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = value.data();
    SendMessageW(hwnd, LVM_SETITEMTEXTW, position, reinterpret_cast<LPARAM>(&item));
}

void SetState(HWND hwnd, ControlKind kind, int state) {
    Quiet quiet(hwnd);
    switch (kind) {
        case ControlKind::CheckBox:
            SendMessageW(hwnd, BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case ControlKind::ListBox: SendMessageW(hwnd, LB_SETCURSEL, state, 0); break;
        case ControlKind::DropDown: SendMessageW(hwnd, CB_SETCURSEL, state, 0); break;
        case ControlKind::ReportList: {
            LVITEMW clear{};
            clear.stateMask = LVIS_SELECTED;
            SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&clear));
            if (state < 0 || state >= SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)) break;
            LVITEMW select{};
            select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            select.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(hwnd, LVM_SETITEMSTATE, state, reinterpret_cast<LPARAM>(&select));
            SendMessageW(hwnd, LVM_ENSUREVISIBLE, state, FALSE);
            break;
        }
        case ControlKind::Slider: SendMessageW(hwnd, TBM_SETPOS, TRUE, state); break;
        case ControlKind::ProgressBar: SendMessageW(hwnd, PBM_SETPOS, state, 0); break;
        default: break;
    }
}

int Count(HWND hwnd, ControlKind kind) {
    switch (kind) {
        case ControlKind::ListBox: return static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
        case ControlKind::DropDown: return static_cast<int>(SendMessageW(hwnd, CB_GETCOUNT, 0, 0));
        case ControlKind::ReportList:
            return static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
        default: return 0;
    }
}

using kept::IsList;

}  // namespace

int GetState(HWND hwnd, ControlKind kind) {
    switch (kind) {
        case ControlKind::CheckBox:
            return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        case ControlKind::ListBox: return static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
        case ControlKind::DropDown: return static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
        case ControlKind::ReportList:
            return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                 LVNI_SELECTED));
        case ControlKind::Slider: return static_cast<int>(SendMessageW(hwnd, TBM_GETPOS, 0, 0));
        case ControlKind::ProgressBar:
            return static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0));
        default: return 0;
    }
}

void ControlChangedByUser(HWND control) {
    if (const int number = ControlNumberOf(control)) kept::ReadBack(number);
}

namespace {

// A change of a control: made to the kept value at once, and to the control
// on its own thread, now or at that thread's next turn (looked up by number
// then: the kept records tell whether it is still the same control).
void Change(int control, const std::function<void(kept::ControlValue&)>& predict,
            std::function<void(HWND, ControlKind)> apply) {
    auto run = [control, apply = std::move(apply)] {
        auto [hwnd, kind] = ControlOf(control);
        if (hwnd) apply(hwnd, kind);
    };
    if (kept::ChangeControl(control, predict, run) == kept::Where::Here) {
        run();
        kept::ReadBack(control);
    }
}

// What the control shows: read from the control on its own thread, from the
// kept value elsewhere.
template <class Result, class ReadKept, class ReadControl>
Result Read(int control, Result fallback, ReadKept readKept, ReadControl readControl) {
    switch (kept::WhereIsControl(control)) {
        case kept::Where::Missing: return fallback;
        case kept::Where::Elsewhere: return kept::ReadKept(control, fallback, readKept);
        case kept::Where::Here: break;
    }
    auto [hwnd, kind] = ControlOf(control);
    return hwnd ? readControl(hwnd, kind) : fallback;
}

}  // namespace
}  // namespace wingui

namespace kept {

// What the control shows now becomes its kept value (its entries are kept
// by the changes themselves: only the selection of a list is read).
void ReadBack(int control) {
    using namespace wingui;
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd) return;
    const bool hasText = !IsList(kind) && !HasRange(kind);
    RefreshControl(control, hasText ? WindowText(hwnd) : u"", GetState(hwnd, kind));
}

}  // namespace kept

using namespace wingui;

// ---- Controls -----------------------------------------------------------

bool CreateControl(int window, const ControlLayout& layout) {
    kept::RunQueuedChanges();
    HWND parent = WindowHwnd(window);
    if (!parent || layout.number <= 0 || layout.number > 0xFFFF) return false;
    RemoveControl(layout.number);
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex = 0;
    std::wstring text = Wide(layout.text);
    switch (layout.kind) {
        case ControlKind::Button:
            // A caption keeps its line breaks, and one too long for a line wraps.
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_MULTILINE | ((layout.flags & kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            break;
        case ControlKind::CheckBox:
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_AUTOCHECKBOX;
            break;
        case ControlKind::Label:
            style |= SS_NOPREFIX | ((layout.flags & kLabelCentred) ? SS_CENTER : SS_LEFT);
            break;
        case ControlKind::Edit:
            cls = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL | ((layout.flags & kReadOnly) ? ES_READONLY : 0);
            ex = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::TextBox:
            cls = L"EDIT";
            style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL |
                     ((layout.flags & kReadOnly) ? ES_READONLY : ES_WANTRETURN) |
                     ((layout.flags & kWordWrap) ? 0 : (ES_AUTOHSCROLL | WS_HSCROLL));
            ex = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::ListBox:
            cls = L"LISTBOX";
            style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
            ex = WS_EX_CLIENTEDGE;
            text.clear();
            break;
        case ControlKind::ReportList:
            cls = WC_LISTVIEWW;
            style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                     ((layout.flags & kAlwaysShowSelection) ? LVS_SHOWSELALWAYS : 0);
            ex = WS_EX_CLIENTEDGE;
            text.clear();
            break;
        case ControlKind::DropDown:
            cls = L"COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            text.clear();
            break;
        case ControlKind::Slider:
            cls = TRACKBAR_CLASSW;
            style |= WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS;
            text.clear();
            break;
        case ControlKind::ProgressBar:
            cls = PROGRESS_CLASSW;
            text.clear();
            break;
    }
    // A control that no visible label names gets a hidden one just before it:
    // screen readers take the static text that precedes a control in the tab
    // order as its name.
    HWND nameLabel = nullptr;
    if (!layout.name.empty()) {
        nameLabel = CreateWindowExW(0, L"STATIC", Wide(layout.name).c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                    parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)),
                                    GetModuleHandleW(nullptr), nullptr);
    }
    HWND hwnd = CreateWindowExW(ex, cls, text.c_str(), style, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.number)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        if (nameLabel) DestroyWindow(nameLabel);
        return false;
    }
    ControlRec rec;
    UINT dpi = 96;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        rec.window = window;
        rec.hwnd = hwnd;
        rec.nameLabel = nameLabel;
        rec.layout = layout;
        rec.font = t.defaultFont;
        if (layout.kind == ControlKind::ReportList) rec.columnWidths.push_back(layout.firstColumnWidth);
        t.controls[layout.number] = rec;
        dpi = t.windows[window].dpi;
    }
    kept::AddControl(window, layout);
    Quiet quiet(hwnd);
    switch (layout.kind) {
        case ControlKind::ReportList: {
            DWORD lvex = LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
            if (layout.flags & kFullRowSelect) lvex |= LVS_EX_FULLROWSELECT;
            if (layout.flags & kGridLines) lvex |= LVS_EX_GRIDLINES;
            if (layout.flags & kCheckBoxes) lvex |= LVS_EX_CHECKBOXES;
            SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, lvex, lvex);
            std::wstring title = Wide(layout.text);
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = title.data();
            col.cx = Scale(layout.firstColumnWidth, dpi);
            SendMessageW(hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
            break;
        }
        case ControlKind::Slider:
        case ControlKind::ProgressBar: {
            const int lo = std::min(layout.minimum, layout.maximum);
            const int hi = std::max(layout.minimum, layout.maximum);
            if (layout.kind == ControlKind::Slider) {
                SendMessageW(hwnd, TBM_SETRANGEMIN, FALSE, lo);
                SendMessageW(hwnd, TBM_SETRANGEMAX, FALSE, hi);
                SendMessageW(hwnd, TBM_SETPAGESIZE, 0, std::max(1, (hi - lo) / 5));
                SendMessageW(hwnd, TBM_SETPOS, TRUE, lo);
            } else {
                SendMessageW(hwnd, PBM_SETRANGE32, lo, hi);
                SendMessageW(hwnd, PBM_SETPOS, lo, 0);
            }
            break;
        }
        default: break;
    }
    PlaceControl(rec, dpi);
    UpdateWindow(hwnd);
    return true;
}

void RemoveControl(int control) {
    kept::RunQueuedChanges();
    kept::ForgetControl(control);
    HWND hwnd = nullptr;
    HWND nameLabel = nullptr;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.controls.find(control);
        if (it == t.controls.end()) return;
        hwnd = it->second.hwnd;
        nameLabel = it->second.nameLabel;
        t.controls.erase(it);
    }
    DestroyWindow(hwnd);
    if (nameLabel) DestroyWindow(nameLabel);
}

bool ControlExists(int control) { return ControlOf(control).first != nullptr; }

std::intptr_t ControlHandle(int control) {
    return reinterpret_cast<std::intptr_t>(ControlOf(control).first);
}


void SetControlText(int control, std::u16string_view text) {
    const std::u16string value(text);
    Change(control, [&](kept::ControlValue& v) { kept::SetText(v, value); },
           [value](HWND hwnd, ControlKind kind) {
               if (IsList(kind)) {
                   const int count = Count(hwnd, kind);
                   for (int i = 0; i < count; ++i) {
                       if (ListText(hwnd, kind, i, 0) == value) {
                           SetState(hwnd, kind, i);
                           return;
                       }
                   }
                   return;
               }
               if (kept::HasRange(kind)) return;
               Quiet quiet(hwnd);
               SetWindowTextW(hwnd, Wide(value).c_str());
           });
}

std::u16string GetControlText(int control) {
    return Read(control, std::u16string(), [](const kept::ControlValue& v) { return kept::Text(v); },
                [](HWND hwnd, ControlKind kind) -> std::u16string {
                    if (IsList(kind)) return ListText(hwnd, kind, GetState(hwnd, kind), 0);
                    if (kept::HasRange(kind)) return u"";
                    return WindowText(hwnd);
                });
}

void SetControlState(int control, int state) {
    Change(control, [state](kept::ControlValue& v) { kept::SetState(v, state); },
           [state](HWND hwnd, ControlKind kind) {
               SetState(hwnd, kind, IsList(kind) && (state < 0 || state >= Count(hwnd, kind)) ? -1 : state);
           });
}

int GetControlState(int control) {
    return Read(control, 0, [](const kept::ControlValue& v) { return v.state; }, GetState);
}

void AddColumn(int control, std::u16string_view title, int width) {
    Change(control, [](kept::ControlValue&) {},
           [control, title = std::u16string(title), width](HWND hwnd, ControlKind kind) {
               if (kind != ControlKind::ReportList) return;
               UINT dpi = 96;
               {
                   Toolkit& t = T();
                   Lock lock(t.lock);
                   ControlRec& rec = t.controls[control];
                   rec.columnWidths.push_back(width);
                   dpi = t.windows[rec.window].dpi;
               }
               std::wstring text = Wide(title);
               LVCOLUMNW col{};
               col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
               col.pszText = text.data();
               col.cx = Scale(width, dpi);
               const int index = ReportColumns(hwnd);
               col.iSubItem = index;
               SendMessageW(hwnd, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&col));
           });
}

namespace {

// Inserts an entry; its position, or -1.
int InsertItem(HWND hwnd, ControlKind kind, std::u16string_view text, int position) {
    if (!IsList(kind)) return -1;
    const int count = Count(hwnd, kind);
    if (position < 0 || position > count) position = count;
    Quiet quiet(hwnd);
    if (kind == ControlKind::ReportList) {
        const std::u16string row(text);
        std::size_t start = 0;
        std::size_t cut = row.find(u'\n');
        std::wstring first = Wide(std::u16string_view(row).substr(0, cut));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = position;
        item.pszText = first.data();
        const int at =
            static_cast<int>(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (at < 0) return -1;
        for (int column = 1; cut != std::u16string::npos; ++column) {
            start = cut + 1;
            cut = row.find(u'\n', start);
            SetReportCell(hwnd, at, column,
                          std::u16string_view(row).substr(start, cut == std::u16string::npos
                                                                     ? std::u16string::npos
                                                                     : cut - start));
        }
        return at;
    }
    const std::wstring value = Wide(text);
    const LRESULT at = SendMessageW(hwnd, kind == ControlKind::ListBox ? LB_INSERTSTRING : CB_INSERTSTRING,
                                    position, reinterpret_cast<LPARAM>(value.c_str()));
    return at < 0 ? -1 : static_cast<int>(at);
}

}  // namespace

int AddItem(int control, std::u16string_view text, int position) {
    const std::u16string row(text);
    int added = -1;
    auto predict = [&](kept::ControlValue& v) { added = kept::AddItem(v, row, position); };
    auto insert = [row, position](HWND hwnd, ControlKind kind) {
        return InsertItem(hwnd, kind, row, position);
    };
    auto run = [control, insert] {
        auto [hwnd, kind] = ControlOf(control);
        if (hwnd) insert(hwnd, kind);
    };
    if (kept::ChangeControl(control, predict, run) == kept::Where::Here) {
        auto [hwnd, kind] = ControlOf(control);
        added = hwnd ? insert(hwnd, kind) : -1;
        kept::ReadBack(control);
    }
    return added;
}

void RemoveItem(int control, int position) {
    Change(control, [position](kept::ControlValue& v) { kept::RemoveItem(v, position); },
           [position](HWND hwnd, ControlKind kind) {
               if (position < 0 || position >= Count(hwnd, kind)) return;
               Quiet quiet(hwnd);
               switch (kind) {
                   case ControlKind::ListBox: SendMessageW(hwnd, LB_DELETESTRING, position, 0); break;
                   case ControlKind::DropDown: SendMessageW(hwnd, CB_DELETESTRING, position, 0); break;
                   case ControlKind::ReportList: SendMessageW(hwnd, LVM_DELETEITEM, position, 0); break;
                   default: break;
               }
           });
}

void ClearItems(int control) {
    Change(control, [](kept::ControlValue& v) { kept::ClearItems(v); }, [](HWND hwnd, ControlKind kind) {
        Quiet quiet(hwnd);
        switch (kind) {
            case ControlKind::ListBox: SendMessageW(hwnd, LB_RESETCONTENT, 0, 0); break;
            case ControlKind::DropDown: SendMessageW(hwnd, CB_RESETCONTENT, 0, 0); break;
            case ControlKind::ReportList: SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0); break;
            default: break;
        }
    });
}

void SetItemChecked(int control, int position, bool checked) {
    Change(control, [position, checked](kept::ControlValue& v) { kept::SetItemChecked(v, position, checked); },
           [position, checked](HWND hwnd, ControlKind kind) {
               if (kind != ControlKind::ReportList || position < 0 || position >= Count(hwnd, kind)) return;
               Quiet quiet(hwnd);
               // The list view's own tick box is its state image: 1 clear, 2 ticked.
               LVITEMW item{};
               item.stateMask = LVIS_STATEIMAGEMASK;
               item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
               SendMessageW(hwnd, LVM_SETITEMSTATE, position, reinterpret_cast<LPARAM>(&item));
           });
}

bool IsItemChecked(int control, int position) {
    return Read(control, false, [position](const kept::ControlValue& v) { return kept::ItemChecked(v, position); },
                [position](HWND hwnd, ControlKind kind) {
                    if (kind != ControlKind::ReportList || position < 0 || position >= Count(hwnd, kind)) return false;
                    const UINT state =
                        static_cast<UINT>(SendMessageW(hwnd, LVM_GETITEMSTATE, position, LVIS_STATEIMAGEMASK));
                    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
                });
}

int CountItems(int control) {
    return Read(control, 0, [](const kept::ControlValue& v) { return static_cast<int>(v.items.size()); },
                Count);
}

std::u16string GetItemText(int control, int position, int column) {
    return Read(control, std::u16string(),
                [=](const kept::ControlValue& v) { return kept::ItemText(v, position, column); },
                [=](HWND hwnd, ControlKind kind) -> std::u16string {
                    if (position >= Count(hwnd, kind)) return u"";
                    return ListText(hwnd, kind, position, column);
                });
}

void SetItemText(int control, int position, std::u16string_view text, int column) {
    const std::u16string value(text);
    Change(control, [&](kept::ControlValue& v) { kept::SetItemText(v, position, value, column); },
           [=](HWND hwnd, ControlKind kind) {
               if (position < 0 || position >= Count(hwnd, kind) || column < 0) return;
               Quiet quiet(hwnd);
               if (kind == ControlKind::ReportList) {
                   SetReportCell(hwnd, position, column, value);
                   return;
               }
               if (column != 0) return;
               // Lists have no text replacement: insert the new entry, drop the
               // old one, and keep the selection where it was.
               const int selected = GetState(hwnd, kind);
               const std::wstring wide = Wide(value);
               const bool list = kind == ControlKind::ListBox;
               SendMessageW(hwnd, list ? LB_INSERTSTRING : CB_INSERTSTRING, position,
                            reinterpret_cast<LPARAM>(wide.c_str()));
               SendMessageW(hwnd, list ? LB_DELETESTRING : CB_DELETESTRING, position + 1, 0);
               if (selected == position) SetState(hwnd, kind, position);
           });
}

void EnableControl(int control, bool enabled) {
    Change(control, [enabled](kept::ControlValue& v) { v.enabled = enabled; },
           [enabled](HWND hwnd, ControlKind) { EnableWindow(hwnd, enabled ? TRUE : FALSE); });
}

bool IsControlEnabled(int control) {
    return Read(control, false, [](const kept::ControlValue& v) { return v.enabled; },
                [](HWND hwnd, ControlKind) { return IsWindowEnabled(hwnd) != FALSE; });
}

void ShowControl(int control, bool visible) {
    Change(control, [visible](kept::ControlValue& v) { v.visible = visible; },
           [visible](HWND hwnd, ControlKind) { ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE); });
}

bool IsControlVisible(int control) {
    return Read(control, false, [](const kept::ControlValue& v) { return v.visible; },
                [](HWND hwnd, ControlKind) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; });
}

void SetFocusedControl(int control) {
    kept::RunQueuedChanges();
    HWND hwnd = ControlOf(control).first;
    if (!hwnd) return;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root && GetActiveWindow() != root) ActivateWindow(WindowNumberOf(root));
    SetFocus(hwnd);
}

// Reads no control: the focus is asked of the system, which answers any thread.
int FocusedControl() {
    HWND focus = GetFocus();
    if (!focus) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(0, &info)) focus = info.hwndFocus;
    }
    for (HWND h = focus; h; h = GetParent(h)) {
        if (const int number = ControlNumberOf(h)) return number;
    }
    return -1;
}

}  // namespace platform
