#include "vdjsettings/services.h"

#include "announce/services.h"
#include "core/program_identity.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/update_check_81.h"
#include "vdjsettings/vdj_install.h"

namespace vdjsettings {

void RegisterServices() {
    core::SetVDJDocsPathLookup(GetVDJDocsPath);
    announce::SetIsVDJRunning(IsVDJRunning);
    announce::SetCheck81SaveUpdateSetting(Check81SaveUpdateSetting);
    MarkGuiThread();
}

}  // namespace vdjsettings
