// What the shell's tests share: private folders, the manual clock, the
// headless windows with their dialogs, the recorded speech and sounds, the
// program's end as an exception, a scripted VirtualDJ behind the shell's
// seams whose calls are written into one journal, and a MIDI cable.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "announce/services.h"
#include "broadcast/services.h"
#include "content/services.h"
#include "core/diagnostics.h"
#include "core/gui_thread_work.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/screen_readers.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/host/gui_host.h"
#include "platform/host/midi_host.h"
#include "platform/host/sound_host.h"
#include "platform/host/speech_host.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "sampler/services.h"
#include "shell/program_body.h"
#include "shell/seams.h"
#include "shell/services.h"
#include "shell/shell_seams.h"
#include "shell/update_check.h"
#include "support/test_env.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"
#include "vdjlink/midi_ports.h"
#include "vdjlink/services.h"
#include "vdjsettings/settings_text.h"

namespace shelltest {

struct EndedProgram {};

// The window of loopMIDI's client program, which the ports need.
inline const platform::host::ScriptedWindow kLoopMidiWindow{.handle = 0x6600, .title = u"loopMIDI", .processId = 6600};

using platform::host::ShownDialog;

// VirtualDJ as the shell's seams show it.
struct VirtualDJ {
    bool documents = true;  // its documents folder exists
    std::u16string exe = u"C:\\Program Files\\VirtualDJ\\VirtualDJ.exe";
    std::u16string exe32;   // the 32-bit build, "" when not installed
    std::intptr_t runningWindow = 0;
    std::u16string settingsXml = u"<settings>\r\n</settings>\r\n";
    std::int32_t downloadResult = 0;
    std::u16string samplerRoot;
};

class ShellTest : public ::testing::Test {
protected:
    // Every SetUp starts a fresh world (a table test may run TearDown and
    // SetUp again between its cases).
    void SetUp() override {
        folders.reset();
        folders.emplace();
        vdj = VirtualDJ{};
        {
            std::lock_guard<std::mutex> hold(lock_);
            journal_.clear();
            exePaths_ = {};
        }
        idleTurns_ = 0;
        OnMainWindowIdle = [] {};
        platform::host::ResetGui();
        platform::host::ResetSpeechWorld();
        platform::host::ResetSound();
        platform::host::ResetMidi();
        platform::SetMessageBoxStandIn(nullptr);
        core::SetCarriedNvdaClientForTests(std::nullopt);
        core::ResetSettings();
        core::InitDiagnostics();
        core::ClearQueuedGuiThreadWork();
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        core::Identity() = core::ProgramIdentity{};
        core::SetupProgramIdentity();
        core::SetEndProgramHandler([] { throw EndedProgram{}; });
        shell::EmptyAllSeams();
        shell::Program() = shell::ProgramState{};
        shell::Program().CurrentAppVersion = std::u16string(core::CurrentAppVersion);
        shell::SoundAvailable = false;
        shell::StopUpdateCheck();
        shell::ResetUpdateInfo();
        announce::ResetServices();
        announce::ResetEngineState();
        vdjlink::RegisterServices();
        announce::RegisterServices();
        shell::RegisterServices();
        content::RegisterServices();
        sampler::RegisterServices();
        broadcast::RegisterServices();
        ScriptVirtualDJ();
    }

    void TearDown() override {
        platform::host::SetIdleHandler(nullptr);
        shell::StopUpdateCheck();
        shell::ResetUpdateInfo();
        core::ShutdownSpeech();
        vdjlink::CloseMidiPorts();
        vdjlink::SetNotificationSoundPlayer(nullptr);
        platform::host::ResetMidi();
        platform::host::ResetGui();
        platform::host::ResetSound();
        shell::EmptyAllSeams();
        announce::ResetServices();
        announce::ResetEngineState();
        vdjlink::SetMidiMessageHandler(nullptr);
        vdjlink::SetConnectedQuery(nullptr);
        core::SetVDJDocsPathLookup(nullptr);
        core::Identity() = core::ProgramIdentity{};
        core::SetupProgramIdentity();
        core::SetEndProgramHandler(nullptr);
        core::ClearQueuedGuiThreadWork();
        // The identity names this test's folders, which go with it.
        core::Identity() = core::ProgramIdentity{};
        core::ResetSettings();
        core::SetLogToBuffer(false);
        core::InitDiagnostics();
        localization::LoadLanguage(u"en");
    }

    // ---- The scripted VirtualDJ ------------------------------------------

    std::u16string Docs() const { return folders->Documents() + u"\\VirtualDJ"; }

    void ScriptVirtualDJ() {
        folders->Write(Docs() + u"\\Languages\\readme.txt", "");
        core::SetVDJDocsPathLookup([this] { return vdj.documents ? Docs() : std::u16string(); });
        // loopMIDI's port, which the user agrees to use when asked, and its
        // running client program.
        platform::host::SetScriptedWindows({kLoopMidiWindow});
        platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) {
            w.inputs = {std::u16string(vdjlink::kLoopMidiPort)};
            w.outputs = {std::u16string(vdjlink::kLoopMidiPort)};
        });
        platform::host::SetStandingAnswer([](const ShownDialog& box) -> std::optional<int> {
            if (IsPortQuestion(box)) return platform::kAnswerYes;
            return std::nullopt;
        });
        namespace seams = shell::seams;
        seams::GetVDJexePath.Fill([this](std::u16string_view bits) {
            Note(u"GetVDJexePath " + std::u16string(bits));
            return bits == u"32" ? vdj.exe32 : vdj.exe;
        });
        seams::SetVDJexePaths.Fill([this](std::u16string_view exe, std::u16string_view exe32) {
            std::lock_guard<std::mutex> hold(lock_);
            exePaths_ = {std::u16string(exe), std::u16string(exe32)};
        });
        seams::VDJexePath.Fill([this] {
            std::lock_guard<std::mutex> hold(lock_);
            return exePaths_.first;
        });
        seams::VDJexePath32.Fill([this] {
            std::lock_guard<std::mutex> hold(lock_);
            return exePaths_.second;
        });
        announce::SetIsVDJRunning([this] { return vdj.runningWindow; });
        seams::ReadVDJSettings.Fill([this] { return vdj.settingsXml; });
        // VirtualDJ's own procedure: the keyboard maps read the file it makes.
        vdjsettings::MarkGuiThread();
        seams::EnsureVDJSettingsFile.Fill([this] {
            Note(u"EnsureVDJSettingsFile");
            vdjsettings::EnsureVDJSettingsFile();
        });
        seams::ChangeVDJSettings.Fill([this](std::u16string_view action) { Note(u"ChangeVDJSettings " + std::u16string(action)); });
        seams::LaunchVDJ.Fill([this](std::u16string_view mode) { Note(u"LaunchVDJ " + std::u16string(mode)); });
        seams::RemoveVDJMappingFiles.Fill([this] {
            Note(core::Contains(core::LogBuffer(), u"Now Exiting!") ? u"RemoveVDJMappingFiles after the last line"
                                                                   : u"RemoveVDJMappingFiles");
        });
        seams::DownloadVDJ.Fill([this](std::u16string_view version) {
            Note(u"DownloadVDJ " + std::u16string(version));
            return vdj.downloadResult;
        });
        seams::CustomMapperFolder.Fill([this] { Note(u"CustomMapperFolder"); });
        seams::ExtractPadPages.Fill([this](std::int32_t force) { Note(u"ExtractPadPages " + core::NumberToText(force)); });
        seams::UpdateStoredAudioDevicesFromDebugLog.Fill(
            [this](std::u16string_view) { Note(u"UpdateStoredAudioDevicesFromDebugLog"); });
        seams::FindSamplerRootFolder.Fill([this] { return vdj.samplerRoot; });
    }

    // ---- The journal ---------------------------------------------------------

    void Note(std::u16string entry) {
        std::lock_guard<std::mutex> hold(lock_);
        journal_.push_back(std::move(entry));
    }
    std::vector<std::u16string> Journal() {
        std::lock_guard<std::mutex> hold(lock_);
        return journal_;
    }
    bool Journaled(std::u16string_view entry) {
        const auto journal = Journal();
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    // Only the entries that begin with `prefix`, in order.
    std::vector<std::u16string> JournalOf(std::u16string_view prefix) {
        std::vector<std::u16string> some;
        for (const std::u16string& entry : Journal()) {
            if (entry.starts_with(prefix)) some.push_back(entry);
        }
        return some;
    }

    // ---- What the user saw and heard ----------------------------------------

    static std::vector<std::u16string> Spoken() {
        core::WaitForSpeechIdle();
        std::vector<std::u16string> texts;
        for (const auto& event : platform::host::SpeechEvents()) {
            if (event.call == platform::host::SpeechCall::SapiSpeak ||
                event.call == platform::host::SpeechCall::NvdaSpeak ||
                event.call == platform::host::SpeechCall::JawsSay) {
                // The speech engine's texts begin with the pitch as markup.
                std::u16string text = event.text;
                if (text.starts_with(u"<pitch")) text.erase(0, text.find(u"/> ") + 3);
                if (!text.empty()) texts.push_back(text);
            }
        }
        return texts;
    }
    static bool WasSpoken(std::u16string_view text) {
        const auto texts = Spoken();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static bool IsPortQuestion(const ShownDialog& box) {
        return box.kind == platform::host::DialogKind::MessageBox && box.text == localization::LangLoopMidiPortFound();
    }
    // The message boxes shown, but for the question about the MIDI port (the
    // scripted machine's first run asks it every time).
    static std::vector<ShownDialog> Boxes() {
        std::vector<ShownDialog> boxes;
        for (const ShownDialog& d : platform::host::ShownDialogs()) {
            if (d.kind == platform::host::DialogKind::MessageBox && !IsPortQuestion(d)) boxes.push_back(d);
        }
        return boxes;
    }
    // The program's end of the MIDI cable is open.
    static bool PortsOpened() {
        return !platform::host::MidiCallsOf(platform::host::MidiCall::InStart).empty() &&
               !platform::host::MidiCallsOf(platform::host::MidiCall::OutOpen).empty();
    }
    // VirtualDJ's three files from the program are in its folders.
    bool VDJFilesWritten() const {
        for (const char16_t* file : {u"\\Devices\\Corvalen.xml", u"\\Mappers\\Corvalen.xml",
                                     u"\\Mappers\\KEYBOARD - AccessKeys.xml"}) {
            if (platform::FileSize(Docs() + file) <= 0) return false;
        }
        return true;
    }
    static std::vector<int> PlayedSoundNumbers() {
        std::vector<int> numbers;
        for (const auto& played : platform::host::PlayedSounds()) numbers.push_back(played.number);
        return numbers;
    }

    // A whole run of the program: true when it reached its end (the final step).
    static bool RunProgram() {
        try {
            shell::ProgramMain();
        } catch (const EndedProgram&) {
            return true;
        }
        return false;
    }

    // Closes core's modal windows (the change log) and requests the main
    // window's close once it is open, `turnsFirst` idle turns later. The
    // update check that start-up began runs beside the GUI thread and nothing
    // in the program waits for it: it has ended before the look, so neither
    // the look nor the exit sequence after it meets the check still at work
    // (tracing into the diagnostics log, say, while the exit writes its report).
    void CloseWhenReady(int turnsFirst = 0) {
        platform::host::SetIdleHandler([this, turnsFirst] {
            const int active = platform::host::ActiveWindow();
            if (active == core::kModalWindow) {
                platform::host::PressKey(platform::kKeyReturn);
            } else if (platform::IsWindowOpen(core::kMainWindow) && idleTurns_++ >= turnsFirst) {
                shell::StopUpdateCheck();
                OnMainWindowIdle();
                platform::host::RequestClose(core::kMainWindow);
            }
        });
    }
    // Runs once, right before the close request (the test's look at the
    // running program).
    std::function<void()> OnMainWindowIdle = [] {};

    std::optional<testsupport::TestFolders> folders;
    testsupport::ManualClock clock{1'000'000};
    VirtualDJ vdj;

private:
    std::mutex lock_;
    std::vector<std::u16string> journal_;
    std::pair<std::u16string, std::u16string> exePaths_;
    int idleTurns_ = 0;
};

}  // namespace shelltest

#endif
