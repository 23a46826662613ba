// A speech command added through the editor, end to end: the command table
// is rebuilt with it, VirtualDJ's device definition and mapper carry it, the
// settings file keeps it, and a value message with its header runs down the
// road to it. With VirtualDJ connected, the rebuild and the files wait until
// the link is down.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "announce/engine_state.h"
#include "core/gui_thread_work.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "scenario_fixture.h"
#include "scenario_runner.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"
#include "vdjlink/speech_command_editor.h"
#include "vdjlink/vdj_files.h"

namespace {

namespace host = platform::host;

class SpeechCommandRoad : public scenarios::ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        core::Identity().VDJDocsPath = Docs();
        const auto table = vdjlink::CommandData();
        for (const char16_t* header : {u"F0213F001817", u"F0213F001818", u"F0213F001819"}) {
            const vdjlink::VDJDataEntry* command = vdjlink::FindCommandBySysEx(*table, header);
            ASSERT_NE(command, nullptr);
            defaultFileCommands_.push_back(command->ShowTextCommand);
        }
    }
    void TearDown() override {
        core::Identity().VDJDocsPath.clear();
        core::ClearQueuedGuiThreadWork();
        vdjlink::SetMapperPlaceholderProcessor(nullptr);
        vdjlink::SetConnectedQuery(nullptr);
        ScenarioTest::TearDown();
    }

    // Opens the list, adds "MyCmd" through the dialog with both choices, says
    // Yes to the save box and leaves the list with Escape.
    static void AddThroughTheEditor() {
        std::vector<std::function<void()>> steps = {
            [] { host::PressKey('A'); },
            [] {
                host::TypeText(vdjlink::kCommandNameEdit, u"MyCmd");
                host::SelectItem(vdjlink::kCommandAnnounceList, 1);
                host::TypeText(vdjlink::kCommandScriptEdit, u"get_text \"`automix`\"");
                host::SelectItem(vdjlink::kCommandReturnTypeList, 1);
                host::TypeText(vdjlink::kCommandTemplateEdit, u"automix @@");
                scenarios::QueueBoxAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            },
            [] { host::PressKey(platform::kKeyEscape); },
        };
        std::size_t next = 0;
        host::SetIdleHandler([&] {
            if (next < steps.size()) {
                steps[next++]();
            } else {
                ADD_FAILURE() << "the editor waited after the last step";
                for (const int window : host::OpenWindows()) host::RequestClose(window);
            }
        });
        scenarios::QueueBoxAnswer(platform::kAnswerYes);  // the warning
        vdjlink::SpeechEditorList(u"user");
        host::SetIdleHandler(nullptr);
        EXPECT_EQ(next, steps.size());
        std::vector<std::string> boxes;
        for (const auto& action : scenarios::TakeActions()) boxes.push_back(action.line.substr(0, action.line.find(" | ")));
        EXPECT_EQ(boxes, (std::vector<std::string>{"box Warning!", "box Save"}));
    }

    // With the announcement engine on the road, as the program runs it, the
    // user adds a command while VirtualDJ is connected; then VirtualDJ
    // disconnects, and the rebuild waits for the main loop's next turn.
    void AddWhileConnectedThenDisconnect() {
        scenarios::FindHandler("engine")();
        ASSERT_EQ(vdjlink::OpenMidiInput(0), platform::kMidiNoError);
        SendLink(true);
        SettleRoad();
        AddThroughTheEditor();
        SendLink(false);
        SettleRoad();
        ASSERT_EQ(core::QueuedGuiThreadWork(), 1u);
    }
    // The messages sent so far handled and spoken, without the GUI thread's
    // turn: the work they queued for it stays queued.
    static void SettleRoad() {
        ASSERT_TRUE(platform::host::WaitMidiDriverIdle()) << "the driver found no buffer";
        ASSERT_TRUE(vdjlink::WaitMidiInputIdle()) << "the engine thread did not finish";
        core::WaitForSpeechIdle();
    }
    // VirtualDJ starts or stops the program's device.
    static void SendLink(bool up) {
        platform::host::InjectSysEx(up ? scenarios::Bytes{0xF0, 0x21, 0x3F, 0x11, 0x01, 0xF7}
                                       : scenarios::Bytes{0xF0, 0x21, 0x3F, 0x11, 0x02, 0xF7});
    }

    std::u16string DeviceFile() const { return Docs() + u"\\Devices\\Corvalen.xml"; }
    std::u16string MapperFile() const { return Docs() + u"\\Mappers\\Corvalen.xml"; }

    // The table, VirtualDJ's files, the settings file and the road all know the
    // new command.
    void ExpectTheCommandEverywhere() {
        const auto table = vdjlink::CommandData();
        const vdjlink::VDJDataEntry* added = vdjlink::FindCommandByName(*table, u"@MyCmd@");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->SysEx, u"F0213F001817");
        EXPECT_EQ(added->VDJScript, u"get_text &quot;`automix`&quot;");
        EXPECT_EQ(added->SpeakTextString.Get(), u"automix @@");
        EXPECT_EQ(added->AutoAnnounce, u"AutoChange");
        EXPECT_EQ(added->DataType, u"DataType_Switch");
        EXPECT_EQ(added->TotalChars, u"5");
        const std::vector<std::u16string> moved = {u"F0213F001818", u"F0213F001819", u"F0213F00181A"};
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const vdjlink::VDJDataEntry* command = vdjlink::FindCommandBySysEx(*table, moved[i]);
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->ShowTextCommand, defaultFileCommands_[i]);
        }

        const std::string device = folders.Read(DeviceFile());
        const std::string mapper = folders.Read(MapperFile());
        // The command's own lines, as the table made them.
        const std::string deviceLine = core::ToUtf8(core::Trim(vdjlink::DeviceLine(*added), u"\t "));
        const std::string mapperLine = core::ToUtf8(core::Trim(vdjlink::MapperLine(*added), u"\t "));
        EXPECT_NE(device.find(deviceLine), std::string::npos) << deviceLine;
        EXPECT_NE(mapper.find(mapperLine), std::string::npos) << mapperLine;
        EXPECT_NE(deviceLine.find("name=\"SPEECHMyCmd\""), std::string::npos);
        EXPECT_NE(device.find("F0213F001817"), std::string::npos);

        // A value message as VirtualDJ sends it for the device line's output.
        const std::u16string line = vdjlink::DeviceLine(*added);
        const std::size_t start = line.find(u"sysex=\"") + 7;
        const std::u16string hex = line.substr(start, line.find(u'"', start) - start);
        ASSERT_EQ(hex.substr(0, 12), u"F0213F001817");
        scenarios::Bytes message;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            message.push_back(static_cast<unsigned char>(core::TextToNumber(u"$" + hex.substr(i, 2))));
        ASSERT_GE(message.size(), 9u);
        message[6] = 'o';
        message[7] = 'n';
        scenarios::Scenario scenario;
        scenario.name = "a user command's value";
        scenario.handler = "names";
        scenario.messages = {message};
        EXPECT_EQ(Play(scenario), (std::vector<std::string>{"speak @MyCmd@ on"}));

        // The settings file keeps it.
        core::ResetSettings();
        core::LoadSettings();
        const auto users = core::WithSettings([](core::Settings& s) { return s.UserSpeechCommands; });
        ASSERT_EQ(users.size(), 1u);
        EXPECT_EQ(users[0].ShowTextCommand, u"MyCmd");
        EXPECT_EQ(users[0].VDJScript, u"get_text &quot;`automix`&quot;");
    }

private:
    std::vector<std::u16string> defaultFileCommands_;
};

TEST_F(SpeechCommandRoad, AnAddedCommandIsBuiltWrittenSavedAndSpoken) {
    AddThroughTheEditor();
    EXPECT_EQ(core::QueuedGuiThreadWork(), 0u);
    ExpectTheCommandEverywhere();
}

TEST_F(SpeechCommandRoad, WhileVirtualDJIsConnectedOnlyTheSettingsAreSavedUntilTheLinkIsDown) {
    bool connected = true;
    vdjlink::SetConnectedQuery([&] { return connected; });
    const auto before = vdjlink::CommandData();
    AddThroughTheEditor();

    EXPECT_TRUE(platform::FileSize(Docs() + u"\\Corvalen\\VDJvlt.bin") > 0);
    EXPECT_EQ(vdjlink::CommandData(), before);
    EXPECT_LT(platform::FileSize(DeviceFile()), 0);
    EXPECT_LT(platform::FileSize(MapperFile()), 0);
    // The main loop's turns while the link lasts change nothing.
    core::RunQueuedGuiThreadWork();
    core::RunQueuedGuiThreadWork();
    EXPECT_EQ(vdjlink::CommandData(), before);
    EXPECT_LT(platform::FileSize(DeviceFile()), 0);

    connected = false;
    core::RunQueuedGuiThreadWork();
    EXPECT_EQ(core::QueuedGuiThreadWork(), 0u);
    ExpectTheCommandEverywhere();
}

// VirtualDJ connects right after the main loop's turn found the link down,
// before the rebuild begins: the rebuild writes nothing and waits for the link
// to go down again.
TEST_F(SpeechCommandRoad, AConnectionAfterTheTurnsTestSendsTheRebuildBackToWait) {
    ASSERT_NO_FATAL_FAILURE(AddWhileConnectedThenDisconnect());
    const auto before = vdjlink::CommandData();

    bool connectOnNextTest = true;
    vdjlink::SetConnectedQuery([&] {
        const bool connected = announce::IsVDJConnected();
        if (!connected && connectOnNextTest) {
            // The turn has its answer; VirtualDJ connects before the work runs.
            connectOnNextTest = false;
            SendLink(true);
            SettleRoad();
        }
        return connected;
    });
    core::RunQueuedGuiThreadWork();
    EXPECT_TRUE(announce::IsVDJConnected());
    EXPECT_EQ(vdjlink::CommandData().get(), before.get());
    EXPECT_LT(platform::FileSize(DeviceFile()), 0);
    EXPECT_LT(platform::FileSize(MapperFile()), 0);
    EXPECT_EQ(core::QueuedGuiThreadWork(), 1u) << "the rebuild waits again";

    SendLink(false);
    SettleRoad();
    core::RunQueuedGuiThreadWork();
    EXPECT_EQ(core::QueuedGuiThreadWork(), 0u);
    vdjlink::CloseMidiPorts();
    ExpectTheCommandEverywhere();
}

// VirtualDJ connects while the rebuild writes its files: the link goes up
// once the files are written.
TEST_F(SpeechCommandRoad, AConnectionWhileTheFilesAreWrittenWaitsForThem) {
    ASSERT_NO_FATAL_FAILURE(AddWhileConnectedThenDisconnect());

    bool connectedWhileWriting = false;
    std::size_t waitingWhileWriting = 0;
    vdjlink::SetMapperPlaceholderProcessor([&](std::u16string_view map) {
        SendLink(true);
        EXPECT_TRUE(platform::host::WaitMidiDriverIdle());
        // The engine either connects or waits for the writing to end; the
        // bound only ends a test whose engine would do neither.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!announce::IsVDJConnected() && vdjlink::LinkStateWaiters() == 0 &&
               std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        connectedWhileWriting = announce::IsVDJConnected();
        waitingWhileWriting = vdjlink::LinkStateWaiters();
        return std::u16string(map);
    });
    core::RunQueuedGuiThreadWork();
    EXPECT_FALSE(connectedWhileWriting);
    EXPECT_EQ(waitingWhileWriting, 1u);
    SettleRoad();
    EXPECT_TRUE(announce::IsVDJConnected());
    EXPECT_EQ(core::QueuedGuiThreadWork(), 0u);
    vdjlink::SetMapperPlaceholderProcessor(nullptr);
    SendLink(false);
    SettleRoad();
    vdjlink::CloseMidiPorts();
    ExpectTheCommandEverywhere();
}

}  // namespace
#endif
