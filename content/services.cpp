#include "content/services.h"

#include "announce/services.h"
#include "content/custom_keymap.h"
#include "content/keymap_tags.h"
#include "content/mapper_macros.h"
#include "content/quick_select.h"
#include "shell/shell_seams.h"
#include "vdjlink/vdj_files.h"

namespace content {

void RegisterServices() {
    shell::seams::LoadQuickSelectPadPageTable.Fill(&LoadQuickSelectPadPageTable);
    shell::seams::GetIDFromCustomKeymap.Fill(&GetIDFromCustomKeymap);
    vdjlink::SetMapperPlaceholderProcessor(
        [](std::u16string_view mapText) { return ProcessMapperPlaceholders(mapText); });
    vdjlink::SetCustomKeyMapRefresher(&CheckCustomKeyMapFile);
    announce::SetGetCurrentKeymapName(&GetCurrentKeymapName);
}

}  // namespace content
