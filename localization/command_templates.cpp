/*
 * Keeps the one walk over the command table's speech templates that the command table registers,
 * and re-translates those templates through it. LoadLanguageCommandData fills the shared language
 * data (English opens none), has the walk replace every template with its lookup result, then
 * clears that data. Translations come from the override data and the language data, which must
 * both be in place before the walk runs.
 */
#include "localization/command_templates.h"

#include <utility>

#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/language_data.h"

namespace localization {
namespace {
constexpr bool kTraceLoadLanguageCommandData = false;

CommandTemplateWalk& RegisteredWalk() {
    // A function-local static is built on its first call, so a registration made during another
    // file's static initialisation still finds it constructed.
    static CommandTemplateWalk walk;
    return walk;
}
}  // namespace

void SetCommandTemplateWalk(CommandTemplateWalk walk) { RegisteredWalk() = std::move(walk); }

void WalkCommandTemplates(const CommandTemplateVisitor& visit) {
    // An empty std::function means no table has registered a walk; calling it would throw
    // std::bad_function_call, so the walk does nothing instead.
    if (RegisteredWalk()) RegisteredWalk()(visit);
}

bool LoadLanguageCommandData(std::u16string_view languageId) {
    const core::ProcedureTrace trace(kTraceLoadLanguageCommandData, u"LoadLanguageCommandData");
    const std::u16string id = core::ToLower(languageId);
    // "en" opens no language data, so each template then takes its override entry, else its
    // English template.
    const bool result = id == u"en" || OpenLanguageData(id);
    if (result && id != u"en")
        core::DebugLog(kTraceLoadLanguageCommandData, [&] { return u"    " + id + u" Language Data Read Successfully."; });
    WalkCommandTemplates([](const CommandTemplate& command) -> std::optional<std::u16string> {
        // A command made without its English template translates from the
        // template it holds.
        const std::u16string_view english = command.english.empty() ? command.current : command.english;
        return core::ReplaceAll(ReadLanguageData(command.name, english), u"\"", u"");
    });
    // Ends the load: later lookups see only the override data.
    Languagefiledata.Clear();
    return result;
}

}  // namespace localization
