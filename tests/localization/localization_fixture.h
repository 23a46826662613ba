// What the localization suites share: a private folder tree with VirtualDJ's
// documents folder, the translator's test mode, and the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "localization/language_data.h"
#include "localization/named_texts.h"
#include "localization/pending_deps.h"
#include "platform/message_box.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#endif

namespace loctest {

class LocalizationTest : public testing::Test {
protected:
    LocalizationTest() {
        pending::VDJDocsPath = folders.Documents() + u"\\VirtualDJ";
        folders.Write(pending::VDJDocsPath + u"\\settings.xml", "");
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned) {
            shown_.push_back({std::u16string(title), std::u16string(text)});
            return platform::kAnswerOk;
        });
        pending::TM = 0;
        pending::NowSeconds = 1'700'000'000;
        pending::LastVersion = pending::CurrentBuild;
        localization::Languagefiledata.Clear();
        localization::LanguageOverrideData.Clear();
    }
    ~LocalizationTest() override {
        // Other suites expect the English texts of a program that loaded none.
        localization::SetNamedTexts(localization::EnglishNamedTexts());
        localization::Languagefiledata.Clear();
        localization::LanguageOverrideData.Clear();
        pending::VDJDocsPath.clear();
        pending::TM = 0;
        platform::SetMessageBoxStandIn(nullptr);
#ifndef _WIN32
        platform::host::ResetGui();
#endif
    }

    std::u16string AppFolder() const { return pending::VDJDocsPath + u"\\Corvalen\\"; }
    std::u16string OverridePath() const { return AppFolder() + u"Speech.Corvalen"; }
    std::u16string ErrorLog() const { return AppFolder() + u"VDJ Speech Errors.log"; }
    void WriteOverride(std::string_view bytes) const { folders.Write(OverridePath(), bytes); }
    std::string ReadErrorLog() const {
        return std::filesystem::exists(folders.Native(ErrorLog())) ? folders.Read(ErrorLog()) : "";
    }
    void StartTestMode() { pending::TM = pending::NowSeconds + 3600; }
    void EndTestMode() { pending::TM = pending::NowSeconds - 1; }
    void NoDocumentsFolder() { pending::VDJDocsPath.clear(); }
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
    std::vector<Shown> shown_;
};

}  // namespace loctest
