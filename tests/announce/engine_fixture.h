// What the engine tests share: the speech service on NVDA's recording
// channel of the Linux stand-in, the manual clock, default settings, a small
// command table, and registrations that record what the engine asked of the
// subsystems above it.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/services.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"
#include "support/test_env.h"
#include "vdjlink/command_table.h"

namespace enginetest {

// Headers of the commands of the test table.
inline constexpr std::u16string_view kMicrophone = u"F0213F001101";
inline constexpr std::u16string_view kBroadcast = u"F0213F001102";
inline constexpr std::u16string_view kSamplerSlot = u"F0213F001103";
inline constexpr std::u16string_view kPadPageTwo = u"F0213F001104";
inline constexpr std::u16string_view kControllers = u"F0213F001105";
inline constexpr std::u16string_view kSelectedDeck = u"F0213F001106";
inline constexpr std::u16string_view kTotalDecks = u"F0213F001107";
inline constexpr std::u16string_view kVolume = u"F0213F001108";
inline constexpr std::u16string_view kBalance = u"F0213F001109";
inline constexpr std::u16string_view kMicMode = u"F0213F00110A";
inline constexpr std::u16string_view kOtherVariable = u"F0213F00110B";
inline constexpr std::u16string_view kPadPage = u"F0213F00110C";
inline constexpr std::u16string_view kPlainName = u"F0213F00110D";
inline constexpr std::u16string_view kVolumeCopy = u"F0213F00110E";

inline vdjlink::VDJDataEntry Command(std::u16string_view name, std::u16string_view sysEx,
                                     std::u16string_view dataType, std::u16string_view autoAnnounce,
                                     std::u16string_view speech, std::u16string_view defaultValue = u"") {
    vdjlink::VDJDataEntry command;
    command.ShowTextCommand = std::u16string(name);
    command.SysEx = std::u16string(sysEx);
    command.DataType = std::u16string(dataType);
    command.AutoAnnounce = std::u16string(autoAnnounce);
    command.SpeakTextString = std::u16string(speech);
    command.DefaultValue = std::u16string(defaultValue);
    command.Value = std::u16string(defaultValue);
    command.TotalChars = u"20";
    command.VDJScript = u"get_text `get_var 'x'`";
    return command;
}

// A few commands of each special kind, shaped as the built-in ones.
inline std::vector<vdjlink::VDJDataEntry> TestCommands() {
    return {
        Command(u"@Microphone@", kMicrophone, vdjlink::DataType_Switch, vdjlink::AutoChange, u"Microphone @@"),
        Command(u"@Broadcast@", kBroadcast, vdjlink::DataType_Switch, vdjlink::AutoChange, u"Broadcast @@"),
        Command(u"@SPN@", kSamplerSlot, u"", vdjlink::AutoChange, u"@@", u"DONTSPEAK"),
        Command(u"@PPN2@", kPadPageTwo, u"", vdjlink::AutoChange, u"Deck 2 pad page @@", u"DONTSPEAK"),
        Command(u"@ConnectedControllers@", kControllers, u"", u"", u"@@"),
        Command(u"@SelectedDeck@", kSelectedDeck, u"", u"", u"deck @@"),
        Command(u"@TotalDecks@", kTotalDecks, u"", vdjlink::AutoChange, u"@@ decks"),
        Command(u"@DeckOneVolume@", kVolume, vdjlink::DataType_Level, vdjlink::AutoVolume, u"Deck 1 Volume @@"),
        Command(u"@DeckOneBalance@", kBalance, vdjlink::DataType_LeftRight, u"", u"Balance @@"),
        Command(u"micmode", kMicMode, vdjlink::DataType_VDJScriptVarible, u"", u"@@"),
        Command(u"othermode", kOtherVariable, vdjlink::DataType_VDJScriptVarible, u"", u"@@"),
        Command(u"@PPN@", kPadPage, u"", vdjlink::AutoChange, u"pad page @@", u"DONTSPEAK"),
        // A name without "@" keeps its value when the link ends.
        Command(u"plainname", kPlainName, u"", u"", u"@@", u"start"),
        // A second record with a header already taken: never matched.
        Command(u"@Shadow@", kVolume, u"", u"", u"shadow @@"),
    };
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::ResetSettings();
        announce::ResetEngineState();
        announce::ResetServices();
        platform::host::ResetSpeechWorld();
        ShowWindows({u"NVDA"});
        folders.Write(folders.Program() + u"\\nvdaControllerClient.dll", "NVDA client library");
        core::InitSpeech();
        ASSERT_EQ(core::SetSpeechHandler(u"nvda"), 0);
        ASSERT_EQ(core::GetSpeechHandler(), u"NVDA");
        Forget();
        table = vdjlink::MakeCommandTable(TestCommands());
        vdjlink::PublishCommandTable(table);
        announce::SetDisableMenusAndControls([this] { calls.push_back(u"disable menus"); });
        announce::SetEnableMenusAndControls([this] { calls.push_back(u"enable menus"); });
        announce::SetCheckOCRWindow([this](std::intptr_t window, std::int32_t clear) {
            calls.push_back(u"check ocr " + core::NumberToText(window) + u" " + core::NumberToText(clear));
        });
        announce::SetCheck81SaveUpdateSetting([this](std::u16string_view mode, std::u16string_view path) {
            calls.push_back(u"check 8.1 " + std::u16string(mode) + u" '" + std::u16string(path) + u"'");
        });
    }

    void TearDown() override {
        core::ShutdownSpeech();
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        announce::ResetServices();
        announce::ResetEngineState();
        core::ResetSettings();
        ShowWindows({});
    }

    static void ShowWindows(const std::vector<std::u16string>& titles) {
        std::vector<platform::host::ScriptedWindow> windows;
        for (const std::u16string& title : titles) {
            windows.push_back({static_cast<std::intptr_t>(0x5000 + windows.size()), title, 4242});
        }
        platform::host::SetScriptedWindows(std::move(windows));
    }

    // One message as the MIDI input hands it on.
    static void Send(std::u16string_view header, std::u16string_view text = u"") {
        announce::ProcessMidiData(header, text, static_cast<std::int32_t>(text.size()));
    }
    void SendAfter(std::int64_t gapMs, std::u16string_view header, std::u16string_view text = u"") {
        clock.Advance(gapMs);
        Send(header, text);
    }

    // Connects, and lets the queued connection announcement be heard before
    // the record starts.
    void Connect() {
        Send(vdjlink::InitSysEx);
        core::Speak(u"ready", 1, u"");
        Forget();
    }

    // What NVDA was asked to do, one line per call: "speak <text>" or "stop".
    static std::vector<std::u16string> Record() {
        core::WaitForSpeechIdle();
        std::vector<std::u16string> lines;
        for (const platform::host::SpeechEvent& event : platform::host::SpeechEvents()) {
            if (event.call == platform::host::SpeechCall::NvdaSpeak) lines.push_back(u"speak " + event.text);
            if (event.call == platform::host::SpeechCall::NvdaCancel) lines.push_back(u"stop");
        }
        return lines;
    }
    static void Forget() {
        core::WaitForSpeechIdle();
        platform::host::ClearSpeechEvents();
    }

    const vdjlink::VDJDataEntry& Find(std::u16string_view sysEx) const {
        const vdjlink::VDJDataEntry* command = vdjlink::FindCommandBySysEx(*table, sysEx);
        EXPECT_NE(command, nullptr);
        return *command;
    }
    std::u16string ValueOf(std::u16string_view sysEx) const { return Find(sysEx).Value.Get(); }

    static core::Settings Settings() { return core::SettingsSnapshot(); }
    static announce::AnnouncementState& Engine() { return announce::Engine(); }

    testsupport::TestFolders folders;
    testsupport::ManualClock clock;
    std::shared_ptr<const vdjlink::CommandTable> table;
    std::vector<std::u16string> calls;
};

inline std::vector<std::u16string> Lines(std::initializer_list<std::u16string_view> lines) {
    return std::vector<std::u16string>(lines.begin(), lines.end());
}

}  // namespace enginetest

#endif
