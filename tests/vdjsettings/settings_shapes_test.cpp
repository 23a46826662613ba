// A settings.xml in the shape VirtualDJ writes it, with one option listed
// twice (once plain, once modified): read and written back it keeps every
// byte, and an edit changes only the lines of the option it edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embedded/Fixtures_vdjsettings.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings_fixture.h"

namespace {

using namespace vdjsettings;

class SettingsShapes : public vdjtest::VDJSettingsTest {
protected:
    void SetUp() override {
        original = std::string(embedded::Fixtures_vdjsettingsText("settings_option_twice.xml"));
        WriteSettings(original);
    }
    // The text with each listed line (CR LF included) replaced.
    std::string With(const std::vector<std::pair<std::string, std::string>>& lines) const {
        std::string text = original;
        for (const auto& [from, to] : lines) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        return text;
    }
    std::string original;
};

TEST_F(SettingsShapes, ReadAndWrittenBackKeepsEveryByte) {
    const VDJSettingsStore store = ReadVDJSettings();
    EXPECT_EQ(GetValueFromTags(store, u"masterTempo"), u"yes");  // the plain one is read first
    EXPECT_EQ(GetValueFromTags(store, u"recordPath"), u"D:\\Enregistrements\\Soir\u00E9e &amp; Bar");
    EXPECT_NE(WriteVDJSettings(store), 0);
    EXPECT_EQ(ReadSettings(), original);
    // A value set to what it is changes nothing either.
    EXPECT_NE(WriteVDJSettings(SetValueInTags(store, u"recordPath", GetValueFromTags(store, u"recordPath"))), 0);
    EXPECT_EQ(ReadSettings(), original);
}

TEST_F(SettingsShapes, AnEditChangesOnlyTheLinesOfItsOption) {
    const struct {
        const char16_t* option;
        const char16_t* value;
        std::vector<std::pair<std::string, std::string>> lines;
    } cases[] = {
        // Both places of the option listed twice, so whichever VirtualDJ
        // takes holds the new value.
        {u"masterTempo", u"yes",
         {{"<masterTempo>yes</masterTempo>", "<masterTempo modified=\"yes\">yes</masterTempo>"},
          {"<masterTempo modified=\"yes\">no</masterTempo>", "<masterTempo modified=\"yes\">yes</masterTempo>"}}},
        {u"smartPlay", u"no", {{"<smartPlay>yes</smartPlay>", "<smartPlay modified=\"yes\">no</smartPlay>"}}},
        {u"language", u"Espa\u00F1ol",
         {{"<language>Fran\xC3\xA7" "ais</language>", "<language modified=\"yes\">Espa\xC3\xB1ol</language>"}}},
        {u"recordPath", u"E:\\Mixes & Sets",
         {{"D:\\Enregistrements\\Soir\xC3\xA9" "e &amp; Bar", "E:\\Mixes &amp; Sets"}}},
        {u"dontShowAgain", u"backLoop", {{"<dontShowAgain />", "<dontShowAgain modified=\"yes\">backLoop</dontShowAgain>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.option));
        WriteSettings(original);
        const VDJSettingsStore store = ReadVDJSettings();
        EXPECT_NE(WriteVDJSettings(SetValueInTags(store, c.option, c.value)), 0);
        EXPECT_EQ(ReadSettings(), With(c.lines));
        EXPECT_EQ(GetValueFromTags(ReadVDJSettings(), c.option), EscapeOptionValue(c.value));
    }
}

}  // namespace
