// The speech templates of the command table in the user's language.
//
// The command table belongs to the VirtualDJ link, above this subsystem: it
// registers a walk over its templates, and the language service reads and
// replaces them through that walk only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace localization {

// One translatable speech template of the command table.
struct CommandTemplate {
    std::u16string_view name;     // the command's name, such as "@SelectedDeck@"
    std::u16string_view english;  // its English template ("" when it has none)
    std::u16string current;       // the template it holds now
};

// Gives `visit` every template of the command table that takes part in
// translation, in table order; a text that `visit` returns replaces that
// template. The command table registers the walk; without one there is no
// template to walk.
using CommandTemplateVisitor = std::function<std::optional<std::u16string>(const CommandTemplate&)>;
using CommandTemplateWalk = std::function<void(const CommandTemplateVisitor&)>;
void SetCommandTemplateWalk(CommandTemplateWalk walk);
void WalkCommandTemplates(const CommandTemplateVisitor& visit);

// Gives every command of the table that takes part in translation its
// template in the language (the id taken in lower case): the override entry,
// else the language's text, else the English template, with double quotes
// removed and "^" turned into CR LF. Always translated from English, so no
// template of an earlier language remains. Each template is replaced whole,
// while the announcement engine may read it. True for "en" and when the
// language's data opened.
bool LoadLanguageCommandData(std::u16string_view languageId);

}  // namespace localization
