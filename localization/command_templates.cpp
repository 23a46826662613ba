#include "localization/command_templates.h"

#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/language_data.h"
#include "vdjlink/command_table.h"

namespace localization {
namespace {
constexpr bool kTraceLoadLanguageCommandData = false;
}  // namespace

bool LoadLanguageCommandData(std::u16string_view languageId) {
    const core::ProcedureTrace trace(kTraceLoadLanguageCommandData, u"LoadLanguageCommandData");
    const std::u16string id = core::ToLower(languageId);
    const bool result = id == u"en" || OpenLanguageData(id);
    if (result && id != u"en")
        core::DebugLog(kTraceLoadLanguageCommandData, [&] { return u"    " + id + u" Language Data Read Successfully."; });
    for (vdjlink::VDJDataEntry& entry : vdjlink::VDJData) {
        if (entry.SkipTranslation == 1) continue;
        // A record made without its English template translates from the
        // template it holds.
        const std::u16string english = entry.BuiltInSpeakTextString.empty()
                                           ? entry.SpeakTextString.Get()
                                           : entry.BuiltInSpeakTextString;
        entry.SpeakTextString.Set(
            core::ReplaceAll(ReadLanguageData(entry.ShowTextCommand, english), u"\"", u""));
    }
    Languagefiledata.Clear();
    return result;
}

}  // namespace localization
