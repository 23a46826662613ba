#include "vdjsettings/services.h"

#include "core/program_identity.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/vdj_install.h"

namespace vdjsettings {

void RegisterServices() {
    core::SetVDJDocsPathLookup(GetVDJDocsPath);
    MarkGuiThread();
}

}  // namespace vdjsettings
