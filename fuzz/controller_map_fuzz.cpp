// Any bytes as a controller map: the listing of its map lines, the edits and
// the save always end; a save without change gives the text back; an edit
// changes only the edited action's value; quick-select pad pages switched on
// and off give every action back; every line that a strict XML
// reader took before an edit it still takes after; and the deployment's
// assembly ends with at most one note, also when assembled again.
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/controller_map_text.h"
#include "content/keymap_files.h"
#include "core/text.h"
#include "localization/language_load.h"

namespace {

bool Parses(std::u16string_view line) {
    const std::string bytes = content::KeymapBytesFromText(line);
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool parsed = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

void CheckLines(const content::ControllerMapEntries& entries) {
    for (const content::ControllerMapEntry& e : entries) {
        if (Parses(e.OriginalLine) && !Parses(e.NewLine)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = content::KeymapTextFromBytes(bytes);

    const std::u16string assembled = content::AssembledControllerMapText(text);
    if (core::CountOf(assembled, localization::kGeneratedFileNote) > 1) std::abort();
    if (core::CountOf(content::AssembledControllerMapText(assembled), localization::kGeneratedFileNote) !=
        core::CountOf(assembled, localization::kGeneratedFileNote))
        std::abort();
    content::IsCustomControllerMapText(assembled);

    content::ControllerMapEntries entries = content::ReadControllerMapEntries(text);
    bool changed = true;
    if (content::ControllerMapTextWithEdits(text, entries, changed) != text || changed) std::abort();
    if (entries.empty()) return 0;

    // One action typed anew: only its value changes.
    content::ControllerMapEntries one = entries;
    content::ControllerMapEntry& edited = one[size % one.size()];
    edited.Action = content::TypedControllerAction(edited.Value + u" \"&<'\r\n" + edited.OriginalLine);
    const std::u16string saved = content::ControllerMapTextWithEdits(text, one, changed);
    const std::u16string insert = core::ReplaceAll(core::ReplaceAll(edited.Action, u"\"", u"&quot;"), u"'", u"&apos;");
    const std::u16string expected = text.substr(0, edited.ActionStart) +
                                    (edited.HasAction ? insert : u" action=\"" + insert + u"\"") +
                                    text.substr(edited.ActionEnd);
    if (changed != (edited.Action != edited.OriginalAction) || (changed && saved != expected)) std::abort();
    CheckLines(one);

    // Quick-select pad pages on and off give every action back as it was.
    if (!content::HasQuickSelectPadPages(entries)) {
        content::ControllerMapEntries pages = entries;
        content::SwitchToQuickSelectPadPages(pages);
        content::SwitchToDefaultPadPages(pages);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].Action != entries[i].Action) std::abort();
        }
    }

    // The whole-map operations, there and back.
    content::ControllerMapEntries all = entries;
    content::AddControllerHelpMode(all);
    content::SwitchToQuickSelectPadPages(all);
    content::ControllerMapTextWithEdits(text, all, changed);
    CheckLines(all);
    content::RemoveControllerHelpMode(all);
    content::SwitchToDefaultPadPages(all);
    content::ControllerMapTextWithEdits(text, all, changed);
    CheckLines(all);
    return 0;
}
