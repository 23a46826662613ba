// The context menu of VirtualDJ's browser, worked with keystrokes: the
// Applications key opens it, the text recognition finds the wanted entry on
// the screen, and Down and Return choose it. Keys go only to VirtualDJ: when
// another window has the focus by then, or the screen reading's spoken
// question waits for its keys, no key is sent and the command's failure text
// is spoken.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "announce/browser_commands.h"
#include "announce/engine_state.h"
#include "announce/services.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/window_automation.h"

namespace announce {

namespace {

// VirtualDJ needs this long to show the menu that the user explores.
constexpr std::int64_t kContextMenuOpenMs = 500;
// And this long before the menu can be read or closed.
constexpr std::int64_t kMenuSettleMs = 100;
// A context menu has fewer lines than this; a recognised line further down
// lies outside the menu, and that many Down presses would choose another
// entry.
constexpr std::int32_t kMaxMenuLine = 40;

// The names of an entry in VirtualDJ's interface languages (the first text
// is the one searched), the waits after choosing it or closing the menu, and
// what the user hears.
struct MenuEntryRow {
    std::array<std::u16string_view, 5> names;
    std::int64_t successWaitMs;
    std::u16string (*successText)();
    std::int64_t failureWaitMs;
    std::u16string (*failureText)();
};

const MenuEntryRow& RowOf(MenuEntry entry) {
    static const std::array<MenuEntryRow, 3> kRows = {{
        {{u"Save Stems||Save Prepared Stems||Recompute Stems",
          u"Preparar Separaci\u00f6n de Pistas||Reprocesar pistas (stems)",
          u"speichert vorbereitete Stems||Stems neu berechnen", u"", u""},
         100,
         localization::LangSavingPreparedStems,
         100,
         localization::LangSorryCommandNotAvailable},
        {{u"Remove favorite...||Remove from favorites||Quitar de favoritas||Remover dos favoritos||"
          u"Von Favoriten entfernen||Retirer des favoris",
          u"", u"", u"", u""},
         1000,
         localization::LangFavoriteFolderRemoved,
         500,
         localization::LangRemoveFavoriteFolderFailed},
        {{u"Hide||Ocultar||Ausblenden||Cacher", u"", u"", u"", u""},
         1000,
         localization::LangHideFolderSuccess,
         100,
         localization::LangHideFolderFailed},
    }};
    return kRows[static_cast<std::size_t>(entry)];
}

// The file name of a path, after its last "\" or "/".
std::u16string_view FileNameOf(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// True when keys typed now reach VirtualDJ: it has the focus, and no spoken
// question waits, whose hot keys would take them.
bool KeysReachVirtualDJ() { return QuestionWaiting.load() == 0 && ForegroundIsVirtualDJ(); }

// Sends the keys when they reach VirtualDJ; false, with nothing sent, when
// they would not.
bool SendKeysToVirtualDJ(std::u16string_view keys) {
    if (!KeysReachVirtualDJ()) return false;
    platform::KeyboardSendKeys(keys);
    return true;
}

}  // namespace

bool ForegroundIsVirtualDJ() {
    const std::intptr_t window = platform::ForegroundWindow();
    if (window == 0) return false;
    const std::uint32_t process = platform::WindowProcessId(window);
    if (process == 0) return false;
    const std::uint32_t virtualDJ = VDJProcessID.load();
    if (virtualDJ != 0) return process == virtualDJ;
    const std::u16string image = platform::ProcessImagePath(process);
    const std::u16string_view executable = FileNameOf(image);
    return core::EqualsNoCase(executable, u"VirtualDJ.exe") || core::EqualsNoCase(executable, u"VirtualDJ8.exe");
}

void OpenContextMenu() {
    // Without VirtualDJ in front the user hears that the command did not work,
    // as with the commands that choose an entry.
    if (!SendKeysToVirtualDJ(u"{APPSKEY}")) {
        core::Speak(localization::LangSorryCommandNotAvailable(), 1, u"");
        return;
    }
    platform::SleepMs(kContextMenuOpenMs);
    core::Speak(u"Context Menu Open, please use your screen reader OCR to navigate.", 1, u"");
}

void ChooseMenuEntry(MenuEntry entry) {
    const MenuEntryRow& row = RowOf(entry);
    if (!SendKeysToVirtualDJ(u"{APPSKEY}")) {
        core::Speak(row.failureText(), 1, u"");
        return;
    }
    platform::SleepMs(kMenuSettleMs);
    std::int32_t line = GetPositionOfTextInOCRList(row.names[0], row.names[1], row.names[2], row.names[3],
                                                   row.names[4]);
    if (line > kMaxMenuLine) line = 0;
    if (line > 0) {
        if (!KeysReachVirtualDJ()) {
            core::Speak(row.failureText(), 1, u"");
            return;
        }
        for (std::int32_t i = 0; i < line; ++i) platform::KeyboardSendKeys(u"{DOWN}");
        platform::KeyboardSendKeys(u"{ENTER}");
        platform::SleepMs(row.successWaitMs);
        core::Speak(row.successText(), 1, u"");
        return;
    }
    platform::SleepMs(kMenuSettleMs);
    if (SendKeysToVirtualDJ(u"{ESCAPE}")) platform::SleepMs(row.failureWaitMs);
    core::Speak(row.failureText(), 1, u"");
}

}  // namespace announce
