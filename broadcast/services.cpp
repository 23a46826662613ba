#include "broadcast/services.h"

#include "broadcast/browser_info.h"
#include "vdjlink/vdj_files.h"

namespace broadcast {

void RegisterServices() { vdjlink::SetBrowserInfoScriptBuilder(BrowserInfoScriptForMapper); }

}  // namespace broadcast
