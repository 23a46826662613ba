// What the VirtualDJ settings suites share: a private folder tree with
// VirtualDJ's documents folder, the manual clock, message boxes answered and
// recorded, and an end of the program that the test can observe.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostics.h"
#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "support/test_env.h"
#include "vdjsettings/settings_text.h"

namespace vdjtest {

// Thrown by the end-of-program handler, so a test sees the end and goes on.
struct ProgramEnded {};

struct ShownBox {
    std::u16string title;
    std::u16string text;
    unsigned type = 0;
};

class VDJSettingsTest : public testing::Test {
protected:
    VDJSettingsTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        folders.Write(docs_ + u"\\Languages\\english.xml", "<language/>");
        core::Identity().VDJDocsPath = docs_;
        core::ResetSettings();
        core::InitDiagnostics();
        core::SetEndProgramHandler([] { throw ProgramEnded{}; });
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned type) {
            boxes.push_back({std::u16string(title), std::u16string(text), type});
            if (answers.empty()) return type == 0 ? platform::kAnswerOk : platform::kAnswerNo;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        vdjsettings::MarkGuiThread();
    }
    ~VDJSettingsTest() override {
        core::Identity().VDJDocsPath.clear();
        core::ResetSettings();
        core::InitDiagnostics();
        core::SetEndProgramHandler(nullptr);
        platform::SetMessageBoxStandIn(nullptr);
        platform::SetSleepObserver(nullptr);
    }

    std::u16string SettingsPath() const { return docs_ + u"\\settings.xml"; }
    std::u16string BackupPath() const { return docs_ + u"\\settings.bak"; }
    void WriteSettings(std::string_view bytes) const { folders.Write(SettingsPath(), bytes); }
    std::string ReadSettings() const { return folders.Read(SettingsPath()); }

    // Collects the diagnostics lines of the rest of the test.
    static void DiagnosticsRun() { core::ApplyStoredDebugSwitch(1); }
    static bool LogHas(std::u16string_view text) { return core::Contains(core::LogBuffer(), text); }

    testsupport::TestFolders folders;
    testsupport::ManualClock clock;
    std::u16string docs_;
    std::vector<ShownBox> boxes;
    std::deque<int> answers;
};

// A settings text of a realistic size around the given option lines: long
// enough to be read and written, ending with "</settings>".
inline std::string SettingsFile(std::string_view options, std::string_view lineEnd = "\r\n") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    text += lineEnd;
    text += "<settings>";
    text += lineEnd;
    text += "\t<options>";
    text += lineEnd;
    text += "\t\t<language>English</language>";
    text += lineEnd;
    text += "\t\t<crashGuard>yes</crashGuard>";
    text += lineEnd;
    text += "\t\t<showAdvancedConfig>yes</showAdvancedConfig>";
    text += lineEnd;
    text += options;
    text += "\t</options>";
    text += lineEnd;
    text += "</settings>";
    text += lineEnd;
    return text;
}

}  // namespace vdjtest
