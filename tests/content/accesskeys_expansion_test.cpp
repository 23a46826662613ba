// The program's own keyboard map after expansion with the built-in tables:
// nothing of the engine's vocabulary is left, every pad-name pulse is there,
// and the map parses once VirtualDJ's two liberties are written out. The
// quick-select keys' help and confirmation carry the user's names as the
// values of their help tokens.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "content/mapper_macros.h"
#include "content/pad_names.h"
#include "content/quick_select.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "sampler/quick_select.h"
#include "support/test_env.h"
#include "support/vdj_script.h"
#include "support/xml_check.h"
#include "vdjlink/vdj_files.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;

// VirtualDJ's documents folder with the Pro skin, and the program's settings
// and quick-select tables as on a first start.
void FirstStart(testsupport::TestFolders& folders) {
    const std::u16string docs = folders.Documents() + u"\\VirtualDJ";
    folders.Write(docs + u"\\settings.xml", "<settings><skin>Default:Pro</skin>" + std::string(200, ' ') + "</settings>");
    core::Identity().VDJDocsPath = docs;
    core::ResetSettings();
    content::LoadQuickSelectPadPageTable();
    sampler::LoadQuickSelectSamplerBankTable();
}

TEST(AccessKeysExpansion, LeavesNoVocabularyAndParses) {
    testsupport::TestFolders folders;
    FirstStart(folders);
    core::WithSettings([](core::Settings& s) { s.OnInitScript = u"deck 1 play &amp; show_text &quot;#go&quot;"; });

    const std::string map = ToUtf8(content::ProcessMapperPlaceholders(FromUtf8(vdjlink::AccessKeysTemplate())));
    for (const char* left : {"%%VARIBLES%%", "%%talkoverlevel%%", "%%talkovertime%%", "%%PadPageQS",
                             "%%SamplerBankQS", "^^"}) {
        EXPECT_EQ(map.find(left), std::string::npos) << left;
    }
    // The map asks for every pad name (sampler pads 1 to 32, pads and shifted
    // pads 1 to 16 of each deck), and each request has become its pulse.
    const std::string source(vdjlink::AccessKeysTemplate());
    for (const auto& token : content::PadNameTokens()) {
        const std::string name = ToUtf8(token.Name);
        EXPECT_NE(source.find(ToUtf8(content::PadNameTokenAction(token))), std::string::npos)
            << name << " is never asked for";
        EXPECT_EQ(map.find("@" + name + "@"), std::string::npos) << name;
        EXPECT_NE(map.find(ToUtf8(content::PadNamePulse(token))), std::string::npos) << name;
    }
    EXPECT_NE(map.find("<map value=\"ONINIT\" action=\"set $rkeymode 6 & set $swdeckselect 0"), std::string::npos);
    EXPECT_NE(map.find("$prelistenswitch 1 & deck 1 play &amp; show_text &quot;#go&quot;\""), std::string::npos);

    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(map), items, error)) << error;
    EXPECT_EQ(items.front().name, "mapper");

    core::ResetSettings();
    core::Identity().VDJDocsPath.clear();
}

// The names go into the help tokens as the map writer makes every text from
// outside safe for a quoted text (no double quote, "&" escaped), and the
// program speaks them in the key's text; a name with "&" reads as it is.
TEST(AccessKeysExpansion, QuickSelectTokensCarryTheAssignedNames) {
    testsupport::TestFolders folders;
    FirstStart(folders);
    core::WithSettings([](core::Settings& s) {
        s.QuickSelectPadPageList[3].Value = u"My \"best\" pads";
        s.QuickSelectSamplerBankList[9].Value = u"Rock & Roll";
    });

    const std::string map = ToUtf8(content::ProcessMapperPlaceholders(FromUtf8(vdjlink::AccessKeysTemplate())));
    namespace vdjscript = testsupport::vdjscript;
    std::map<std::string, std::vector<std::string>> shown;  // by key, what it shows, decoded
    for (const vdjscript::MapEntry& entry : vdjscript::MapEntries(map)) {
        vdjscript::EachStep(vdjscript::Parse(entry.script), [&](const vdjscript::Node& node, const vdjscript::Way&) {
            if (const auto text = vdjscript::Shown(node.command)) shown[entry.key].push_back(*text);
        });
    }
    // Help, confirmation of the double press, the single press's token.
    EXPECT_EQ(shown["CTRL+ALT+SHIFT+4"], (std::vector<std::string>{"%%KBHCASqsrow_h%%My best pads|VIDEO & SCRATCH",
                                                                    "%%KBHCASqsrow_1%%VIDEO & SCRATCH|`get_sampler_bank`",
                                                                    "@AllPadPages@"}));
    EXPECT_EQ(shown["CTRL+ALT+SHIFT+NUM0"], (std::vector<std::string>{"%%KBHCASqspad_h%%corvalen|Rock & Roll",
                                                                       "%%KBHCASqspad_1%%Rock & Roll|`get_sampler_bank`",
                                                                       "@AllPadPages@"}));
    EXPECT_NE(map.find("show_text &quot;%%KBHCASqspad_1%%Rock &amp; Roll|`get_sampler_bank`&quot;"), std::string::npos);
    // As VirtualDJ shows it once its sampler holds the bank.
    std::string confirmation = shown["CTRL+ALT+SHIFT+NUM0"][1];
    confirmation.replace(confirmation.find("`get_sampler_bank`"), 18, "Rock & Roll");
    EXPECT_EQ(vdjscript::English(confirmation), "Sampler bank Rock & Roll selected, number pad set to sampler mode.");

    core::ResetSettings();
    core::Identity().VDJDocsPath.clear();
}

}  // namespace
