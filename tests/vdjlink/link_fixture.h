// What the VirtualDJ link suites share: a private folder tree holding
// VirtualDJ's documents folder, default settings, the message boxes shown,
// and an empty command table again at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/command_templates.h"
#include "localization/language_data.h"
#include "localization/named_texts.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "support/test_env.h"
#include "vdjlink/command_table.h"

namespace linktest {

class LinkTest : public testing::Test {
protected:
    LinkTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        folders.Write(docs_ + u"\\settings.xml", "");
        core::SetVDJDocsPathLookup([this] { return docs_; });
        core::ResetSettings();
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned type) {
            shown_.push_back({std::u16string(title), std::u16string(text), type});
            return platform::kAnswerOk;
        });
    }
    ~LinkTest() override {
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        localization::SetCommandTemplateWalk(nullptr);
        localization::SetNamedTexts(localization::EnglishNamedTexts());
        localization::Languagefiledata.Clear();
        localization::LanguageOverrideData.Clear();
        core::SetVDJDocsPathLookup(nullptr);
        core::ResetSettings();
        platform::SetMessageBoxStandIn(nullptr);
    }

    std::u16string Docs() const { return docs_; }
    void NoDocumentsFolder() { docs_.clear(); }
    std::u16string DefaultFilePath() const { return docs_ + u"\\Corvalen\\AccessibilityScripts.xml"; }
    std::u16string CustomMapper(std::u16string_view name) const {
        return docs_ + u"\\CustomMappers\\" + std::u16string(name);
    }
    void Write(std::u16string_view path, std::string_view bytes) const { folders.Write(path, bytes); }
    bool Exists(std::u16string_view path) const { return platform::FileSize(path) >= 0; }

    struct Shown {
        std::u16string title, text;
        unsigned type = 0;
    };
    const std::vector<Shown>& MessagesShown() const { return shown_; }
    void ForgetMessages() { shown_.clear(); }

    static void SetUserCommands(std::vector<core::UserSpeechCommand> commands) {
        core::WithSettings([&](core::Settings& s) { s.UserSpeechCommands = std::move(commands); });
    }
    // `count` plain user commands named U1, U2, ...
    static void SetManyUserCommands(int count) {
        std::vector<core::UserSpeechCommand> commands;
        for (int n = 1; n <= count; ++n)
            commands.push_back({u"U" + core::NumberToText(n), u"", u"", u"@@", u"5", u"get_text x"});
        SetUserCommands(std::move(commands));
    }
    // The boxes shown were all the one that says no id is left.
    void ExpectOnlyMaximumBoxes(std::size_t count) const {
        ASSERT_EQ(shown_.size(), count);
        for (const Shown& shown : shown_) {
            EXPECT_EQ(shown.title, u"Error");
            EXPECT_EQ(shown.text, u"Maximum commands has been reached.");
            EXPECT_EQ(shown.type & 0xF0u, platform::kIconError);
        }
    }

    // The table in force.
    static std::shared_ptr<const vdjlink::CommandTable> Table() { return vdjlink::CommandData(); }
    static const vdjlink::VDJDataEntry* Command(std::u16string_view name) {
        static std::shared_ptr<const vdjlink::CommandTable> held;  // keeps the entry alive for the caller
        held = Table();
        return vdjlink::FindCommandByName(*held, name);
    }
    static std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        for (const auto& command : Table()->VDJData) names.push_back(command.ShowTextCommand);
        return names;
    }

    testsupport::TestFolders folders;

private:
    std::u16string docs_;
    std::vector<Shown> shown_;
};

inline std::string Utf8(std::u16string_view text) { return core::ToUtf8(text); }

// Every field of a command as text, in field order, to compare commands whole.
inline std::vector<std::u16string> Fields(const vdjlink::VDJDataEntry& c) {
    return {c.ShowTextCommand, c.SysEx, c.Value.Get(), c.LinkedData, c.DataType, c.AutoAnnounce,
            c.SpeakTextString.Get(), c.TotalChars, c.VDJScript, c.DefaultValue, c.DelaySpec,
            core::NumberToText(c.SkipTranslation), core::NumberToText(c.IsCustomCommand), c.BuiltInSpeakTextString};
}

}  // namespace linktest
