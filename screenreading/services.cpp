#include "screenreading/services.h"

#include <cstdint>

#include "announce/services.h"
#include "screenreading/dialog_watch.h"
#include "screenreading/hotkeys.h"
#include "screenreading/menu_search.h"
#include "screenreading/yes_no_prompt.h"
#include "shell/shell_seams.h"
#include "vdjsettings/launch.h"

namespace screenreading {

void RegisterServices() {
    announce::SetGetPositionOfTextInOCRList(
        [](std::u16string_view text1, std::u16string_view text2, std::u16string_view text3,
           std::u16string_view text4, std::u16string_view text5) {
            return GetPositionOfTextInOCRList(text1, text2, text3, text4, text5);
        });
    announce::SetCheckOCRWindow([](std::intptr_t window, std::int32_t clear) { CheckOCRWindow(window, clear != 0); });
    vdjsettings::SetLoadOCRMatchTexts(LoadOCRMatchTexts);
    shell::seams::HotKeyCallBack.Fill(HotKeyCallBack);
    shell::seams::IsWindowChildOf.Fill(IsWindowChildOf);
}

}  // namespace screenreading
