#include "announce/command_lookup.h"

#include <unordered_map>

#include "core/text.h"

namespace announce {

const vdjlink::VDJDataEntry* FindCommandByNameNoCase(const std::shared_ptr<const vdjlink::CommandTable>& table,
                                                     std::u16string_view name) {
    if (!table) return nullptr;
    static std::shared_ptr<const vdjlink::CommandTable> indexedTable;
    static std::unordered_map<std::u16string, std::size_t> positions;
    if (indexedTable != table) {
        positions.clear();
        for (std::size_t i = 0; i < table->VDJData.size(); ++i) {
            positions.emplace(core::ToLower(table->VDJData[i].ShowTextCommand), i);
        }
        indexedTable = table;
    }
    const auto found = positions.find(core::ToLower(name));
    return found == positions.end() ? nullptr : &table->VDJData[found->second];
}

std::u16string TemplateForm(const vdjlink::VDJDataEntry& command) {
    return core::ReplaceAll(command.SpeakTextString.Get(), u"@@", command.Value.Get());
}

}  // namespace announce
