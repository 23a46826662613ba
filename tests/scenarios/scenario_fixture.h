// The fixture that plays a scenario (scenario_runner.h) into the program: a
// fresh speech service with NVDA as the channel, private folders, default
// settings, the command table built as at start in VirtualDJ's fresh
// documents folder, the manual clock and one MIDI input "loopMIDI Port"
// opened through the stand-in.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "announce/browser_commands.h"
#include "core/gui_thread_work.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech_fixture.h"
#include "core/text.h"
#include "platform/host/file_replace_host.h"
#include "platform/host/gui_host.h"
#include "platform/host/midi_host.h"
#include "platform/host/screen_reading_host.h"
#include "platform/host/window_automation_host.h"
#include "platform/message_box.h"
#include "scenario_runner.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"

namespace scenarios {

class ScenarioTest : public speechtest::SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        platform::host::ResetGui();
        platform::host::ResetMidi();
        core::ResetSettings();
        platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) {
            w.inputs = {u"loopMIDI Port"};
            w.outputs = {u"loopMIDI Port"};
        });
        UseNvda();
        // Keys, boxes and the folder chooser join the record.
        platform::SetMessageBoxStandIn(AnswerBox);
        platform::host::ResetAutomation();
        platform::host::ResetScreenReading();
        platform::host::SetAutomationObserver([](const platform::host::AutomationCall& call) {
            if (call.kind == platform::host::AutomationKind::SendKeys) RecordAction("keys " + core::ToUtf8(call.text));
        });
        platform::host::SetDialogObserver([](const platform::host::ShownDialog& dialog) {
            if (dialog.kind == platform::host::DialogKind::Folder) {
                RecordAction("chooser " + core::ToUtf8(dialog.title) + " | " + core::ToUtf8(dialog.defaultText));
            }
        });
        TakeActions();
        ForgetBoxAnswers();
        // The command table, as the program builds it at start: VirtualDJ's
        // fresh documents folder, default settings.
        docs_ = folders.Documents() + u"\\VirtualDJ";
        folders.Write(docs_ + u"\\settings.xml", "");
        core::SetVDJDocsPathLookup([docs = docs_] { return docs; });
        ASSERT_TRUE(vdjlink::SetupCommandData());
    }

    void TearDown() override {
        platform::host::HoldFileCopies(false);
        GuiThreadTurn();
        platform::host::ResetAutomation();
        platform::host::ResetScreenReading();
        TakeActions();
        ForgetBoxAnswers();
        vdjlink::CloseMidiPorts();
        vdjlink::SetMidiMessageHandler(nullptr);
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        core::SetVDJDocsPathLookup(nullptr);
        platform::host::ResetMidi();
        platform::host::ResetGui();
        core::ResetSettings();
        SpeechTest::TearDown();
    }

    // VirtualDJ's documents folder of the scenario.
    const std::u16string& Docs() const { return docs_; }

    static void Settle() {
        ASSERT_TRUE(platform::host::WaitMidiDriverIdle()) << "the driver found no buffer";
        ASSERT_TRUE(vdjlink::WaitMidiInputIdle()) << "the engine thread did not finish";
        core::WaitForSpeechIdle();
        GuiThreadTurn();
        core::WaitForSpeechIdle();
    }

    // The GUI thread's turn after VirtualDJ's messages: the work they queued
    // for it runs (a song copy's chooser and boxes), and a copy's worker is
    // waited for up to its result, unless the scenario holds the copies
    // (platform/host/file_replace_host.h).
    static void GuiThreadTurn() {
        // The bound only ends a test whose copy would never end.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            core::RunQueuedGuiThreadWork();
            if (!announce::FileCopiesUnfinished() || platform::host::FileCopiesWaiting() > 0) return;
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "a song copy did not end";
            std::this_thread::yield();
        }
    }

    // NVDA's record as the .speech files write it, braille left out, with
    // what the program did besides speaking in between.
    static std::vector<std::string> Record() {
        std::vector<std::string> lines;
        const std::vector<ActionLine> actions = TakeActions();
        std::size_t nextAction = 0;
        const std::vector<platform::host::SpeechEvent> events = Events();
        for (std::size_t i = 0; i <= events.size(); ++i) {
            while (nextAction < actions.size() && actions[nextAction].afterSpeechCalls <= i) {
                lines.push_back(actions[nextAction++].line);
            }
            if (i == events.size()) break;
            const platform::host::SpeechEvent& event = events[i];
            switch (event.call) {
            case platform::host::SpeechCall::NvdaSpeak:
                // A text of several lines stays one line of the record: each
                // line break is written "^", as in the language files.
                lines.push_back("speak " + core::ToUtf8(core::ReplaceAll(event.text, u"\r\n", u"^")));
                break;
            case platform::host::SpeechCall::NvdaCancel:
                lines.push_back("stop");
                break;
            case platform::host::SpeechCall::NvdaBraille:
                break;
            default:
                lines.push_back("(another channel) " + core::ToUtf8(event.text));
                break;
            }
        }
        return lines;
    }

    // Installs the scenario's handler, runs its set-up, opens the input and
    // plays its messages; gives NVDA's record (the tear-down steps have run).
    // Messages with no gap between them go in as one burst.
    std::vector<std::string> Play(const Scenario& scenario) {
        const Handler install = FindHandler(scenario.handler.empty() ? "engine" : scenario.handler);
        if (install) install();
        for (const auto& step : scenario.setUp) step();
        EXPECT_EQ(vdjlink::OpenMidiInput(0), platform::kMidiNoError);
        Forget();
        // The steps that follow a message run once it is handled, and may
        // play further messages.
        std::size_t next = 0;
        const auto play = [&](bool mayBurst) {
            clock.Advance(GapBefore(scenario, next));
            platform::host::InjectSysEx(scenario.messages[next]);
            ++next;
            const bool burstGoesOn = mayBurst && next < scenario.messages.size() &&
                                     GapBefore(scenario, next) == 0 && !scenario.after.count(next);
            if (!burstGoesOn) Settle();
        };
        scenario.playNext = [&] {
            if (next >= scenario.messages.size()) return false;
            play(false);
            return true;
        };
        while (next < scenario.messages.size()) {
            play(true);
            if (const auto steps = scenario.after.find(next); steps != scenario.after.end()) {
                for (const auto& step : steps->second) step();
            }
        }
        Settle();
        scenario.playNext = nullptr;
        for (const auto& step : scenario.finish) step();
        std::vector<std::string> record = Record();
        for (const auto& step : scenario.tearDown) step();
        return record;
    }

private:
    std::u16string docs_;
};

}  // namespace scenarios

#endif
