// The program commands of VirtualDJ's keyboard map: a key action shows a
// token such as "@AutoVolume@" on the display output, and the program
// switches one of its announcement settings, steps the speech rate or
// volume, stops or mutes speech, speaks VirtualDJ's version or works
// VirtualDJ's browser. Any other "@" name asks to hear again the value the
// program last received for the command of that name.

#include <array>
#include <string>
#include <string_view>

#include "announce/browser_commands.h"
#include "announce/command_lookup.h"
#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "core/main_window_controls.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/gui.h"
#include "platform/windows_version.h"

namespace announce {

namespace {

// What a command leaves for the final step: nothing more to do, or the
// marker that silences the message.
enum class HandOn { None, Marker };

using NamedText = std::u16string (*)();

// A switch of the announcement families: the setting and the words for
// switching it off and on.
struct ToggleRow {
    std::u16string_view token;
    bool core::Settings::*setting;
    NamedText offText;
    NamedText onText;
};

const std::array<ToggleRow, 8> kToggles = {{
    {u"@AutoVolume@", &core::Settings::AutoVolume, localization::LangAutoAnnounceVolumesOff,
     localization::LangAutoAnnounceVolumesEnabled},
    {u"@AutoLoops@", &core::Settings::AutoLoops, localization::LangAutoAnnounceLoopsOff,
     localization::LangAutoAnnounceLoopsEnabled},
    {u"@AutoEq@", &core::Settings::AutoEq, localization::LangAutoAnnounceEQOff, localization::LangAutoAnnounceEQEnabled},
    {u"@AutoBpm@", &core::Settings::AutoBpm, localization::LangAutoAnnounceTempoOff,
     localization::LangAutoAnnounceTempoEnabled},
    {u"@AutoParam@", &core::Settings::AutoAnnounceParam, localization::LangAutoAnnounceParamOff,
     localization::LangAutoAnnounceParamEnabled},
    {u"@AutoFilterParam@", &core::Settings::AutoAnnounceFilterParam, localization::LangAutoAnnounceFilterParamOff,
     localization::LangAutoAnnounceFilterParamEnabled},
    {u"@WarningNotifications@", &core::Settings::WarningNotifications, localization::LangWarningNotificationsOff,
     localization::LangWarningNotificationsEnabled},
    {u"@AutoCrossfade@", &core::Settings::AutoCrossfade, localization::LangAutoAnnounceCrossfadesOff,
     localization::LangAutoAnnounceCrossfadesEnabled},
}};

// Confirmations are heard at once, also while the announcements are muted
// or held back.
void SpeakNow(std::u16string_view text) { core::Speak(text, 1, u""); }

HandOn Toggle(const ToggleRow& row) {
    const bool wasOn = core::WithSettings([&row](core::Settings& s) {
        const bool was = s.*row.setting;
        s.*row.setting = !was;
        return was;
    });
    SpeakNow(wasOn ? row.offText() : row.onText());
    return HandOn::Marker;
}

// Screen reading of VirtualDJ's dialogs needs the text recognition of
// Windows 10 and later; on an older Windows the command does nothing.
HandOn ToggleScreenReading() {
    const platform::WindowsVersion version = platform::RunningWindowsVersion();
    if (version == platform::WindowsVersion::Other) return HandOn::None;
    const bool wasOn = core::WithSettings([](core::Settings& s) {
        const bool was = s.OCR;
        s.OCR = !was;
        return was;
    });
    SpeakNow(wasOn ? u"OCR is now Disabled." : u"OCR is Now Enabled.");
    return HandOn::None;
}

// One step of the speech rate or volume; at its limit nothing happens. The
// main window's slider and label follow the new value (nothing happens to
// them while the window does not exist).
HandOn StepSpeech(int (*step)(std::int32_t), std::int32_t (*current)(), int slider, int label, NamedText labelName,
                  NamedText confirmation) {
    if (!step(1)) return HandOn::None;
    const std::int32_t value = current();
    platform::SetControlState(slider, value);
    platform::SetControlText(label, labelName() + u": " + core::NumberToText(value));
    core::StopSpeech(0, 0);
    SpeakNow(confirmation());
    return HandOn::Marker;
}

HandOn StepRate(int (*step)(std::int32_t), NamedText confirmation) {
    return StepSpeech(step, core::GetSpeechRate, core::kRateTrackBar, core::kRateLabel, localization::LangRate,
                      confirmation);
}

HandOn StepVolume(int (*step)(std::int32_t), NamedText confirmation) {
    return StepSpeech(step, core::GetSpeechVolume, core::kVolumeTrackBar, core::kVolumeLabel,
                      localization::LangVolume, confirmation);
}

HandOn ToggleMute() {
    if (SpeechMute.load() == 1) {
        SpeechMute = 0;
        SpeakNow(localization::LangSpeechActivated());
    } else {
        SpeechMute = 1;
        core::StopSpeech(0, 0);
        SpeakNow(localization::LangSpeechMuted());
    }
    return HandOn::Marker;
}

HandOn SpeakVersion() {
    SpeakNow(u"VDJ Version : " + core::ReplaceAll(Engine().VDJVersionText, u".", u" point "));
    return HandOn::Marker;
}

// The fixed tokens other than the family switches, in the order they are
// compared.
struct CommandRow {
    std::u16string_view token;
    HandOn (*run)(MessageContext& message);
};

const std::array<CommandRow, 14> kCommands = {{
    {u"@OCR@", [](MessageContext&) { return ToggleScreenReading(); }},
    {u"@ContextMenu@",
     [](MessageContext&) {
         OpenContextMenu();
         return HandOn::None;
     }},
    {u"@SavePrepareStems@",
     [](MessageContext&) {
         ChooseMenuEntry(MenuEntry::SavePrepareStems);
         return HandOn::None;
     }},
    {u"@RemoveFavoriteFolder@",
     [](MessageContext&) {
         ChooseMenuEntry(MenuEntry::RemoveFavoriteFolder);
         return HandOn::None;
     }},
    {u"@HideFolder@",
     [](MessageContext&) {
         ChooseMenuEntry(MenuEntry::HideFolder);
         return HandOn::None;
     }},
    {u"@CopyFile@",
     [](MessageContext& message) {
         // Leaves the marker itself where it needs one.
         CopyBrowsedFile(message);
         return HandOn::None;
     }},
    {u"@VDJVersion@", [](MessageContext&) { return SpeakVersion(); }},
    {u"@ShutUp@",
     [](MessageContext&) {
         core::StopSpeech(1, 0);
         return HandOn::None;
     }},
    {u"@SpeechRatePlus@",
     [](MessageContext&) { return StepRate(core::IncreaseSpeechRate, localization::LangSpeechRateIncreased); }},
    {u"@SpeechRateMinus@",
     [](MessageContext&) { return StepRate(core::DecreaseSpeechRate, localization::LangSpeechRateDecreased); }},
    {u"@SpeechVolumePlus@",
     [](MessageContext&) { return StepVolume(core::IncreaseSpeechVolume, localization::LangSpeechVolumeIncreased); }},
    {u"@SpeechVolumeMinus@",
     [](MessageContext&) { return StepVolume(core::DecreaseSpeechVolume, localization::LangSpeechVolumeDecreased); }},
    {u"@MuteSpeech@", [](MessageContext&) { return ToggleMute(); }},
    // Sent after the keyboard map set one pad page on all decks: nothing to
    // do, and no value to look up.
    {u"@AllPadPages@", [](MessageContext&) { return HandOn::None; }},
}};

// A stored value asked for by its command's name: the command's template
// with its value, and the linked command's after it when that has a value.
void AnswerValueQuery(MessageContext& message) {
    const std::u16string_view name = core::Trim(message.SysExText, u" ");
    const vdjlink::VDJDataEntry* command = FindCommandByNameNoCase(message.Table, name);
    if (command == nullptr) return;
    const std::u16string value = command->Value.Get();
    if (value.empty()) {
        SpeakNow(localization::LangNoInformationAvailable());
        message.SpeakText.clear();
        message.SysExHeader = NOSPEECHREQUIRED;
        return;
    }
    message.SpeakText = core::ReplaceAll(command->SpeakTextString.Get(), u"@@", value);
    if (!command->LinkedData.starts_with(u'@')) return;
    const vdjlink::VDJDataEntry* linked = FindCommandByNameNoCase(message.Table, command->LinkedData);
    if (linked != nullptr && !linked->Value.Get().empty()) message.SpeakText += u", " + TemplateForm(*linked);
}

}  // namespace

bool HandleProgramCommand(MessageContext& message) {
    if (message.SysExHeader != vdjlink::SPEECHOUT || VDJConnected.load() != 1 ||
        !message.SysExText.starts_with(u'@')) {
        return false;
    }
    Engine().LastSysexCommand.clear();
    HandOn handOn = HandOn::None;
    bool found = false;
    for (const CommandRow& row : kCommands) {
        if (message.SysExText == row.token) {
            handOn = row.run(message);
            found = true;
            break;
        }
    }
    for (const ToggleRow& row : kToggles) {
        if (found) break;
        if (message.SysExText == row.token) {
            handOn = Toggle(row);
            found = true;
        }
    }
    if (!found) AnswerValueQuery(message);
    if (handOn == HandOn::Marker) message.SysExHeader = NOSPEECHREQUIRED;
    return true;
}

}  // namespace announce
