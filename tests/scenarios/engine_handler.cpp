// The announcement engine as the scenarios' "engine" handler, and the
// directives that set what the engine reads: settings, switches and the
// answers of the subsystems above it.
#ifndef _WIN32
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "announce/engine_state.h"
#include "announce/services.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/command_templates.h"
#include "localization/language_load.h"
#include "scenario_runner.h"
#include "screenreading/services.h"
#include "vdjlink/command_table.h"
#include "vdjlink/services.h"

namespace {

// "engine": a program that has just started, with the English texts loaded,
// the built-in command table built from the default settings, the screen
// reading's menu search and no other subsystem above the engine registered.
const bool kEngine = scenarios::RegisterHandler("engine", [] {
    announce::ResetEngineState();
    announce::ResetServices();
    vdjlink::RegisterServices();
    localization::LoadLanguage(u"en");
    vdjlink::SetupCommandData();
    announce::RegisterServices();
    screenreading::RegisterServices();
});

std::string RestOfLine(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
    return text;
}

bool ReadSwitch(const std::string& word, bool& on) {
    if (word != "0" && word != "1") return false;
    on = word == "1";
    return true;
}

// The settings that the engine reads, by their names in the settings file.
using SwitchSetting = bool core::Settings::*;
using TextSetting = std::u16string core::Settings::*;
const std::vector<std::pair<std::string, SwitchSetting>> kSwitchSettings = {
    {"AutoVolume", &core::Settings::AutoVolume},
    {"AutoCrossfade", &core::Settings::AutoCrossfade},
    {"AutoBpm", &core::Settings::AutoBpm},
    {"AutoEq", &core::Settings::AutoEq},
    {"AutoLoops", &core::Settings::AutoLoops},
    {"WarningNotifications", &core::Settings::WarningNotifications},
    {"AutoAnnounceParam", &core::Settings::AutoAnnounceParam},
    {"AutoAnnounceFilterParam", &core::Settings::AutoAnnounceFilterParam},
};
const std::vector<std::pair<std::string, TextSetting>> kTextSettings = {
    {"CorvalenCheckBroadcastwithMicActivate", &core::Settings::CorvalenCheckBroadcastwithMicActivate},
    {"CorvalenDontAnnouncebrowserWhenUsingPrelisten", &core::Settings::CorvalenDontAnnouncebrowserWhenUsingPrelisten},
    {"CorvalenDontAnnounceDeckLoadWithAutomix", &core::Settings::CorvalenDontAnnounceDeckLoadWithAutomix},
};

// "setting <name> <value>": a setting's value before the first message; a
// switch takes 0 or 1, a text the rest of the line (which may be empty).
const bool kSetting = scenarios::RegisterDirective(
    "setting", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.empty()) return "setting takes a name and a value";
        for (const auto& [name, member] : kSwitchSettings) {
            if (name != words[0]) continue;
            bool on = false;
            if (words.size() != 2 || !ReadSwitch(words[1], on)) return "the switch " + name + " takes 0 or 1";
            scenario.setUp.push_back(
                [member = member, on] { core::WithSettings([&](core::Settings& s) { s.*member = on; }); });
            return "";
        }
        for (const auto& [name, member] : kTextSettings) {
            if (name != words[0]) continue;
            const std::u16string value = core::FromUtf8(RestOfLine(words, 1));
            scenario.setUp.push_back(
                [member = member, value] { core::WithSettings([&](core::Settings& s) { s.*member = value; }); });
            return "";
        }
        return "no setting of the engine is named " + words[0];
    });

// "flag <name> 0|1": the engine's switches that other parts of the program
// set: OCRDialogActive (a VirtualDJ dialog is being answered), SpeechMute,
// Braille.
const bool kFlag = scenarios::RegisterDirective(
    "flag", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        bool on = false;
        if (words.size() != 2 || !ReadSwitch(words[1], on)) return "flag takes a name and 0 or 1";
        const std::uint8_t value = on ? 1 : 0;
        if (words[0] == "OCRDialogActive") {
            scenario.setUp.push_back([value] { announce::OCRDialogActive = value; });
        } else if (words[0] == "SpeechMute") {
            scenario.setUp.push_back([value] { announce::SpeechMute = value; });
        } else if (words[0] == "Braille") {
            scenario.setUp.push_back([value] { core::SetBraille(value); });
            scenario.tearDown.push_back([] { core::SetBraille(0); });
        } else {
            return "no flag is named " + words[0];
        }
        return "";
    });

// "keymap <name>": what the keyboard maps answer for the name of the map
// VirtualDJ uses (without the line: nothing registered, "Not Set").
const bool kKeymap = scenarios::RegisterDirective(
    "keymap", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.empty()) return "keymap takes a name";
        const std::u16string name = core::FromUtf8(RestOfLine(words, 0));
        scenario.setUp.push_back([name] { announce::SetGetCurrentKeymapName([name] { return name; }); });
        return "";
    });

// "language <id>": the interface language and the command templates in it
// (one of the built-in languages), English again after the scenario.
const bool kLanguage = scenarios::RegisterDirective(
    "language", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.size() != 1) return "language takes one language id";
        const std::u16string id = core::FromUtf8(words[0]);
        scenario.setUp.push_back([id] {
            localization::LoadLanguage(id);
            localization::LoadLanguageCommandData(id);
        });
        scenario.tearDown.push_back([] {
            localization::LoadLanguage(u"en");
            localization::LoadLanguageCommandData(u"en");
        });
        return "";
    });

// "command <id> <name> <data type> <rule> <quiet period> <linked> <template>":
// one more command in the table, as a custom command file adds it, with the
// id in three hexadecimal digits; "-" stands for an empty field.
const bool kCommand = scenarios::RegisterDirective(
    "command", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.size() < 7) {
            return "command takes an id, a name, a data type, a rule, a quiet period, a link and a template";
        }
        int id = 0;
        try {
            id = std::stoi(words[0], nullptr, 16);
        } catch (const std::exception&) {
            return "not a command id: " + words[0];
        }
        if (id < vdjlink::kFirstCommandId || id > vdjlink::kLastCommandId) return "not a command id: " + words[0];
        const auto field = [&words](std::size_t i) {
            return words[i] == "-" ? std::u16string() : core::FromUtf8(words[i]);
        };
        vdjlink::VDJDataEntry command;
        command.SysEx = vdjlink::SysExForCommandId(id);
        command.ShowTextCommand = field(1);
        command.DataType = field(2);
        command.AutoAnnounce = field(3);
        command.DelaySpec = field(4);
        command.LinkedData = field(5);
        command.SpeakTextString = core::FromUtf8(RestOfLine(words, 6));
        command.TotalChars = u"20";
        command.VDJScript = u"get_text `get_var 'x'`";
        command.IsCustomCommand = 1;
        command.SkipTranslation = 1;
        scenario.setUp.push_back([command] {
            std::vector<vdjlink::VDJDataEntry> commands = vdjlink::CommandData()->VDJData;
            commands.push_back(command);
            vdjlink::PublishCommandTable(vdjlink::MakeCommandTable(std::move(commands)));
        });
        return "";
    });

}  // namespace
#endif
