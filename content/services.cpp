#include "content/services.h"

#include "announce/services.h"
#include "content/controller_editor.h"
#include "content/controller_maps.h"
#include "content/custom_keymap.h"
#include "content/custom_pad_editor.h"
#include "content/keymap_sources.h"
#include "content/keymap_tags.h"
#include "content/mapper_macros.h"
#include "content/pad_manager.h"
#include "content/pad_pages.h"
#include "content/quick_select.h"
#include "core/main_window_controls.h"
#include "platform/gui.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "vdjlink/vdj_files.h"

namespace content {

void RegisterServices() {
    shell::seams::LoadQuickSelectPadPageTable.Fill(&LoadQuickSelectPadPageTable);
    shell::seams::CustomMapperFolder.Fill(&CustomMapperFolder);
    shell::seams::GetIDFromCustomKeymap.Fill(&GetIDFromCustomKeymap);
    shell::seams::UpdateCustomKeymapFromServer.Fill(&UpdateCustomKeymapFromServer);
    shell::seams::InstallBuiltInCustomKeymap.Fill(&InstallBuiltInCustomKeymap);
    shell::seams::CheckCustomKeyMapFile.Fill(&CheckCustomKeyMapFile);
    shell::seams::GetInfoTagDataFromCustomKeymap.Fill(&GetInfoTagDataFromCustomKeymap);
    shell::seams::ReinstallBuiltInKeymapIfNewer.Fill(&ReinstallBuiltInKeymapIfNewer);
    vdjlink::SetMapperPlaceholderProcessor(
        [](std::u16string_view mapText) { return ProcessMapperPlaceholders(mapText); });
    vdjlink::SetCustomKeyMapRefresher([](bool reset) {
        if (reset && !CreateDefaultCustomKeymap()) return false;
        CheckCustomKeyMapFile();
        return true;
    });
    SetCheckCustomControllerFile(&CheckCustomControllerFile);
    shell::seams::ExtractPadPages.Fill(&ExtractPadPages);
    vdjlink::SetPadPageInstaller([](bool force) { ExtractPadPages(force ? 1 : 0); });
    shell::seams::QuickSelectPadPageManager.Fill(&QuickSelectPadPageManager);
    announce::SetGetCurrentKeymapName(&GetCurrentKeymapName);
    // The main window refreshes its information text after these items.
    shell::FillMenuSeam(shell::ImportCustomKeymapItem, &ImportCustomKeymap);
    shell::FillMenuSeam(shell::ImportControllerMapItem, &ImportCustomControllerMap);
    shell::FillMenuSeam(shell::ControllerEditorItem, &OpenControllerEditor);
    shell::FillMenuSeam(shell::PadManagerItem, [] {
        PadPagesManagerList(0, u"manage", platform::WindowHandle(core::kMainWindow));
    });
    shell::FillMenuSeam(shell::EditCustomPadPageItem, &OpenCustomPadPageEditor);
    if (HasPerformanceKeymap()) shell::FillMenuSeam(shell::UsePerformanceKeymapItem, &UsePerformanceKeymap);
}

}  // namespace content
