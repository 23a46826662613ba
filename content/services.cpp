#include "content/services.h"

#include "content/quick_select.h"
#include "shell/shell_seams.h"

namespace content {

void RegisterServices() { shell::seams::LoadQuickSelectPadPageTable.Fill(&LoadQuickSelectPadPageTable); }

}  // namespace content
