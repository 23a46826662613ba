#include "vdjsettings/services.h"

#include "announce/services.h"
#include "core/program_identity.h"
#include "shell/shell_seams.h"
#include "vdjsettings/launch.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/update_check_81.h"
#include "vdjsettings/vdj_install.h"

namespace vdjsettings {

void RegisterServices() {
    core::SetVDJDocsPathLookup(GetVDJDocsPath);
    announce::SetIsVDJRunning(IsVDJRunning);
    announce::SetCheck81SaveUpdateSetting(Check81SaveUpdateSetting);
    MarkGuiThread();

    shell::seams::GetVDJexePath.Fill(GetVDJexePath);
    shell::seams::SetVDJexePaths.Fill(SetVDJexePaths);
    shell::seams::VDJexePath.Fill(VDJexePath);
    shell::seams::VDJexePath32.Fill(VDJexePath32);
    shell::seams::ReadVDJSettings.Fill(ReadVDJSettings);
    shell::seams::ChangeVDJSettings.Fill(ChangeVDJSettings);
    shell::seams::LaunchVDJ.Fill(LaunchVDJ);
    shell::seams::RemoveVDJMappingFiles.Fill(RemoveVDJMappingFiles);
}

}  // namespace vdjsettings
