#include "vdjsettings/services.h"

#include "announce/services.h"
#include "core/program_identity.h"
#include "shell/menu_events.h"
#include "shell/shell_seams.h"
#include "vdjsettings/launch.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/options_window.h"
#include "vdjsettings/vdj_download.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/update_check_81.h"
#include "vdjsettings/vdj_install.h"

namespace vdjsettings {

void RegisterServices() {
    core::SetVDJDocsPathLookup(GetVDJDocsPath);
    announce::SetIsVDJRunning(IsVDJRunning);
    announce::SetCheck81SaveUpdateSetting(Check81SaveUpdateSetting);

    // What the shell's start-up, main window and exit ask of VirtualDJ.
    namespace seams = shell::seams;
    seams::GetVDJexePath.Fill(&GetVDJexePath);
    seams::SetVDJexePaths.Fill(&SetVDJexePaths);
    seams::VDJexePath.Fill(&VDJexePath);
    seams::VDJexePath32.Fill(&VDJexePath32);
    seams::ReadVDJSettings.Fill(&ReadVDJSettings);
    seams::EnsureVDJSettingsFile.Fill(&EnsureVDJSettingsFile);
    seams::ChangeVDJSettings.Fill(&ChangeVDJSettings);
    // The start buttons do not look at whether VirtualDJ's window came up:
    // the announcement engine reports the link when it does.
    seams::LaunchVDJ.Fill([](std::u16string_view mode) { LaunchVDJ(mode); });
    seams::RemoveVDJMappingFiles.Fill(&RemoveVDJMappingFiles);
    seams::DownloadVDJ.Fill(&DownloadVDJ);
    seams::AddItemToVDJSettingsList.Fill(&AddItemToVDJSettingsList);
    seams::GetValueFromTags.Fill(&GetValueFromTags);
    seams::SetValueInTags.Fill(&SetValueInTags);
    seams::EditVDJSettings.Fill(&EditVDJSettings);
    shell::FillMenuSeam(shell::VDJOptionsItem, &OpenSettingsPanel);

    MarkGuiThread();
}

}  // namespace vdjsettings
