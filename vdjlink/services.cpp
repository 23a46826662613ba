#include "vdjlink/services.h"

#include "localization/command_templates.h"
#include "vdjlink/command_table.h"

namespace vdjlink {
namespace {

// The templates of the table in force that take part in translation.
void WalkTemplates(const localization::CommandTemplateVisitor& visit) {
    const std::shared_ptr<const CommandTable> table = CommandData();
    for (const VDJDataEntry& command : table->VDJData) {
        if (command.SkipTranslation == 1) continue;
        std::optional<std::u16string> replaced =
            visit({command.ShowTextCommand, command.BuiltInSpeakTextString, command.SpeakTextString.Get()});
        if (replaced) command.SpeakTextString.Set(std::move(*replaced));
    }
}

}  // namespace

void RegisterServices() { localization::SetCommandTemplateWalk(WalkTemplates); }

}  // namespace vdjlink
