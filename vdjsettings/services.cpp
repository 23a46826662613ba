#include "vdjsettings/services.h"

#include "announce/services.h"
#include "core/program_identity.h"
#include "shell/menu_events.h"
#include "shell/shell_seams.h"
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
    MarkGuiThread();
    shell::seams::DownloadVDJ.Fill(&DownloadVDJ);
    shell::FillMenuSeam(shell::VDJOptionsItem, &OpenSettingsPanel);
}

}  // namespace vdjsettings
