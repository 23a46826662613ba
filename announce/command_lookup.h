// Finding a command of the table by its name, as the keyboard map and the
// linked records name them, and a command's template with its value.
// Engine thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vdjlink/command_table.h"

namespace announce {

// The first command of the table whose name equals `name` without regard to
// case, or nullptr. The names are indexed once for each table the engine
// meets, so a lookup costs one hash of the name.
const vdjlink::VDJDataEntry* FindCommandByNameNoCase(const std::shared_ptr<const vdjlink::CommandTable>& table,
                                                     std::u16string_view name);

// The command's speech template with every "@@" replaced by its value.
std::u16string TemplateForm(const vdjlink::VDJDataEntry& command);

}  // namespace announce
