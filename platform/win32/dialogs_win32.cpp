// Windows side of the modal dialogs: the system's message box, a small input
// dialog built from an in-memory template (a standard dialog that screen
// readers read with its prompt), and the common file and folder choosers.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/text.h"
#include "platform/dialogs.h"
#include "platform/threads.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::FromWide;
using win32::Wide;


// ---- The input dialog ---------------------------------------------------

constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

// Writes a dialog template word by word.
class DialogTemplate {
public:
    void Header(DWORD style, WORD items, short cx, short cy, const wchar_t* font, WORD points) {
        Dword(style);
        Dword(0);
        words_.push_back(items);
        Short(0), Short(0), Short(cx), Short(cy);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // standard dialog class
        Text(L"");            // the title is set when the dialog opens
        words_.push_back(points);
        Text(font);
    }
    // `cls` is the atom of a standard class: 0x80 button, 0x81 edit, 0x82 static.
    void Item(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id, WORD cls,
              const wchar_t* text) {
        if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(exStyle);
        Short(x), Short(y), Short(cx), Short(cy);
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(cls);
        Text(text);
        words_.push_back(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Dword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void Short(short v) { words_.push_back(static_cast<WORD>(v)); }
    void Text(const wchar_t* s) {
        for (; *s; ++s) words_.push_back(static_cast<WORD>(*s));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
};

struct InputState {
    std::wstring title, prompt, text;
    bool accepted = false;
};

INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<InputState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            state = reinterpret_cast<InputState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetWindowTextW(dialog, state->title.c_str());
            SetDlgItemTextW(dialog, kPromptId, state->prompt.c_str());
            SetDlgItemTextW(dialog, kEditId, state->text.c_str());
            HWND edit = GetDlgItem(dialog, kEditId);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SetForegroundWindow(dialog);
            SetFocus(edit);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK && state) {
                HWND edit = GetDlgItem(dialog, kEditId);
                std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
                const int n = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
                text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                state->text = text;
                state->accepted = true;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default: break;
    }
    return FALSE;
}

// ---- File and folder choosers -------------------------------------------

std::u16string FileDialog(bool save, std::u16string_view title, std::u16string_view defaultPath,
                          std::u16string_view patterns, int patternIndex) {
    std::wstring filter = patterns.empty() ? std::wstring(L"*.*|*.*") : Wide(patterns);
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    std::vector<wchar_t> file(32768, L'\0');
    std::wstring folder;
    const std::wstring start = Wide(defaultPath);
    if (!start.empty() && (start.back() == L'\\' || start.back() == L'/')) {
        folder = start;
    } else {
        std::copy_n(start.begin(), std::min(start.size(), file.size() - 1), file.begin());
    }
    const std::wstring caption = Wide(title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(std::max(patternIndex, 0) + 1);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                (save ? 0 : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    return chosen ? FromWide(file.data()) : u"";
}

int CALLBACK BrowseProc(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        if (data) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
        // Shown from a thread without windows (the MIDI thread, while the
        // user works in VirtualDJ) the chooser has no owner to come up over.
        SetForegroundWindow(hwnd);
    }
    return 0;
}

}  // namespace

// The one place that shows a system message box (platform/message_box.cpp
// puts the tests' stand-in in front of it).
int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned flags,
                     std::intptr_t owner) {
    HWND parent = nullptr;
    UINT type = flags;
    if (owner == kNoOwner) {
        parent = nullptr;
    } else if (owner) {
        parent = reinterpret_cast<HWND>(owner);
    } else {
        parent = GetActiveWindow();
        // Without an active window the box still keeps the thread's windows waiting.
        if (!parent) type |= MB_TASKMODAL;
    }
    return MessageBoxW(parent, Wide(text).c_str(), Wide(title).c_str(), type);
}

std::u16string InputBox(std::u16string_view title, std::u16string_view prompt,
                        std::u16string_view defaultText) {
    return InputBoxOrCancel(title, prompt, defaultText).value_or(std::u16string());
}

std::optional<std::u16string> InputBoxOrCancel(std::u16string_view title, std::u16string_view prompt,
                                               std::u16string_view defaultText) {
    InputState state{Wide(title), Wide(core::ReplaceAll(core::ReplaceAll(prompt, u"\r\n", u"\n"), u"\n",
                                                  u"\r\n")),
                     Wide(defaultText)};
    // Room for the prompt's lines, each as wrapped at the prompt's width (about
    // 55 characters), so that a long prompt is not cut off on the screen.
    std::size_t wrapped = 0;
    for (const std::u16string& line : core::SplitLines(prompt)) {
        wrapped += std::max<std::size_t>(1, (line.size() + 54) / 55);
    }
    const short lines = static_cast<short>(std::clamp<std::size_t>(wrapped, 1, 20));
    const short promptHeight = static_cast<short>(lines * 10);
    const short editY = static_cast<short>(7 + promptHeight + 4);
    const short buttonY = static_cast<short>(editY + 14 + 7);
    DialogTemplate t;
    t.Header(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 4, 260,
             static_cast<short>(buttonY + 14 + 7), L"MS Shell Dlg", 9);
    t.Item(SS_LEFT | SS_NOPREFIX, 0, 7, 7, 246, promptHeight, kPromptId, 0x82, L"");
    t.Item(WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, editY, 246, 14, kEditId, 0x81, L"");
    t.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 146, buttonY, 50, 14, IDOK, 0x80, L"OK");
    t.Item(WS_TABSTOP | BS_PUSHBUTTON, 0, 203, buttonY, 50, 14, IDCANCEL, 0x80, L"Cancel");
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), GetActiveWindow(), InputProc,
                            reinterpret_cast<LPARAM>(&state));
    if (!state.accepted) return std::nullopt;
    return FromWide(state.text.data(), state.text.size());
}

std::u16string OpenFileChooser(std::u16string_view title, std::u16string_view defaultPath,
                               std::u16string_view patterns, int patternIndex) {
    return FileDialog(false, title, defaultPath, patterns, patternIndex);
}

std::u16string SaveFileChooser(std::u16string_view title, std::u16string_view defaultPath,
                               std::u16string_view patterns, int patternIndex) {
    return FileDialog(true, title, defaultPath, patterns, patternIndex);
}

std::u16string FolderChooser(std::u16string_view title, std::u16string_view startFolder) {
    // The chooser needs a single-threaded COM apartment. A thread without one
    // (such as the MIDI thread) enters one for the call; a thread that lives
    // in the multi-threaded apartment shows the chooser from a thread of its
    // own meanwhile.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (com == RPC_E_CHANGED_MODE) {
        // Without that thread the chooser reads as cancelled.
        std::u16string chosen;
        std::thread thread;
        if (StartThread(thread, u"folder chooser",
                        [&chosen, title, startFolder] { chosen = FolderChooser(title, startFolder); })) {
            thread.join();
        }
        return chosen;
    }
    std::wstring start = Wide(startFolder);
    while (start.size() > 3 && (start.back() == L'\\' || start.back() == L'/')) start.pop_back();
    const std::wstring caption = Wide(title);
    BROWSEINFOW info{};
    info.hwndOwner = GetActiveWindow();
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | (SUCCEEDED(com) ? BIF_NEWDIALOGSTYLE : 0);
    info.lpfn = BrowseProc;
    info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
    std::u16string result;
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH + 1] = {};
        if (SHGetPathFromIDListW(chosen, path)) result = FromWide(path);
        CoTaskMemFree(chosen);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (!result.empty() && result.back() != u'\\') result += u'\\';
    return result;
}

}  // namespace platform
