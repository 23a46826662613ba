// What the localization suites share: a private folder tree with VirtualDJ's
// documents folder, the translator's test mode, and the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "localization/command_templates.h"
#include "localization/language_data.h"
#include "localization/named_texts.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "platform/local_time.h"
#include "platform/message_box.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#endif

namespace loctest {

// Gives each test a fresh folder tree, fresh settings and a record of message boxes. The
// destructor removes every global hook the constructor set, so later suites start from the same
// state.
class LocalizationTest : public testing::Test {
protected:
    LocalizationTest() {
        // docs_ is the documents subfolder. An empty settings.xml is written there so the settings
        // file exists.
        docs_ = folders.Documents() + u"\\VirtualDJ";
        folders.Write(docs_ + u"\\settings.xml", "");
        // The lookup captures this and returns docs_ on every call, so NoDocumentsFolder takes
        // effect at the next lookup.
        core::SetVDJDocsPathLookup([this] { return docs_; });
        core::SetupProgramIdentity();
        core::ResetSettings();
        // Setting LastVersion to the current build keeps loads from showing the update message
        // unless a test calls SetLastVersion.
        core::WithSettings([](core::Settings& s) { s.LastVersion = core::Identity().CurrentBuild; });
        // Fixes local time at kNow, so test-mode ends computed from Now() are compared against a
        // clock that never moves.
        platform::SetLocalTimeForTests(kNow);
        // Every message box is recorded in order and answered OK, with nothing displayed.
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned) {
            shown_.push_back({std::u16string(title), std::u16string(text)});
            return platform::kAnswerOk;
        });
        // Clears language data and override data left behind by earlier tests.
        localization::Languagefiledata.Clear();
        localization::LanguageOverrideData.Clear();
    }
    ~LocalizationTest() override {
        // Other suites expect the English texts of a program that loaded none.
        localization::SetNamedTexts(localization::EnglishNamedTexts());
        localization::Languagefiledata.Clear();
        localization::LanguageOverrideData.Clear();
        core::SetVDJDocsPathLookup(nullptr);
        core::ResetSettings();
        platform::SetLocalTimeForTests(std::nullopt);
        platform::SetMessageBoxStandIn(nullptr);
#ifndef _WIN32
        platform::host::ResetGui();
#endif
    }

    static constexpr platform::LocalDateTime kNow{2026, 12, 14, 10, 30, 0};

    // AppFolder ends with a backslash, so the file names below are appended directly.
    std::u16string AppFolder() const { return docs_ + u"\\Corvalen\\"; }
    std::u16string OverridePath() const { return AppFolder() + u"Speech.Corvalen"; }
    std::u16string ErrorLog() const { return AppFolder() + u"VDJ Speech Errors.log"; }
    void WriteOverride(std::string_view bytes) const { folders.Write(OverridePath(), bytes); }
    std::string ReadErrorLog() const {
        // A missing log reads as "", so tests can compare it without checking for the file.
        return std::filesystem::exists(folders.Native(ErrorLog())) ? folders.Read(ErrorLog()) : "";
    }
    // kNow expressed in LocalSeconds, the same unit SetTestModeEnd stores in TM.
    static std::int64_t Now() { return platform::LocalSeconds(kNow); }
    static void SetTestModeEnd(std::int64_t seconds) {
        core::WithSettings([seconds](core::Settings& s) { s.TM = seconds; });
    }
    static void SetLastVersion(std::int64_t build) {
        core::WithSettings([build](core::Settings& s) { s.LastVersion = build; });
    }
    static void SetLanguageId(std::u16string_view id) {
        core::WithSettings([id](core::Settings& s) { s.LanguageID = std::u16string(id); });
    }
    // Test mode ends 3600 seconds after kNow, while EndTestMode puts the end one second before
    // kNow, so it has already passed.
    void StartTestMode() { SetTestModeEnd(Now() + 3600); }
    void EndTestMode() { SetTestModeEnd(Now() - 1); }
    // With docs_ empty, the path lookup returns an empty path.
    void NoDocumentsFolder() { docs_.clear(); }
#ifndef _WIN32
    // The answer of the next file chooser ("" cancels it).
    void ChooseFile(std::u16string_view path) { platform::host::QueueAnswer(path); }
#endif

    struct Shown {
        std::u16string title, text;
    };
    const std::vector<Shown>& MessagesShown() const { return shown_; }
    void ForgetMessages() { shown_.clear(); }

    testsupport::TestFolders folders;

private:
    std::u16string docs_;
    std::vector<Shown> shown_;
};

// A stand-in for the command table, which registers its templates with the
// language service: the commands in table order, each with its English and
// its current template. Commands kept out of translation are left out of the
// walk, as the table leaves them out.
struct StandInCommand {
    std::u16string name;
    std::u16string english;
    std::u16string current;
    bool skipTranslation = false;
};

// While it exists, the table registers a walk over its commands with the localization service.
// Copying is deleted because the walk captures this.
class StandInCommandTable {
public:
    explicit StandInCommandTable(std::vector<StandInCommand> commands) : commands_(std::move(commands)) {
        localization::SetCommandTemplateWalk([this](const localization::CommandTemplateVisitor& visit) {
            for (StandInCommand& command : commands_) {
                if (command.skipTranslation) continue;
                // visit receives the name, the English template and the current template. A
                // returned value replaces the current template, so Templates shows what the
                // language applied.
                if (auto replaced = visit({command.name, command.english, command.current}))
                    command.current = std::move(*replaced);
            }
        });
    }
    // Unregisters the walk so the service never calls into a destroyed table.
    ~StandInCommandTable() { localization::SetCommandTemplateWalk(nullptr); }
    StandInCommandTable(const StandInCommandTable&) = delete;
    StandInCommandTable& operator=(const StandInCommandTable&) = delete;

    // Returns the templates in table order, including skipped commands with their unchanged
    // template.
    std::vector<std::u16string> Templates() const {
        std::vector<std::u16string> templates;
        for (const StandInCommand& command : commands_) templates.push_back(command.current);
        return templates;
    }

private:
    std::vector<StandInCommand> commands_;
};

}  // namespace loctest
