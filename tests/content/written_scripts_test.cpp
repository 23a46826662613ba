// The scripts that VirtualDJ runs, read from the files the program writes
// (device mapper, keyboard maps, pad pages) as VirtualDJ reads them: every
// script variable has one spelling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "broadcast/services.h"
#include "content/custom_keymap.h"
#include "content/mapper_macros.h"
#include "content/pad_pages.h"
#include "content/quick_select.h"
#include "content/services.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "localization/language_load.h"
#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "sampler/quick_select.h"
#include "support/test_env.h"
#include "vdjlink/attribute_text.h"
#include "vdjlink/command_table.h"
#include "vdjlink/vdj_files.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;

// One script as VirtualDJ reads it: an attribute value or element text,
// decoded.
struct Script {
    enum Kind { Key, Pad, Param, PadName, Mapper };
    std::string file;
    std::string id;  // the key, the pad slot or the mapped output
    std::string action;
    Kind kind;
};

std::string Decoded(const std::string& raw) { return ToUtf8(vdjlink::DecodeAttributeEntities(FromUtf8(raw))); }

// Every file the program writes for VirtualDJ, with the built-in tables and
// the English texts, as written on a first start; and the built-in
// alternative keymap as it is deployed when the user chooses it.
class WrittenScripts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static testsupport::TestFolders* folders = new testsupport::TestFolders;  // kept for the whole suite
        const std::u16string docs = folders->Documents() + u"\\VirtualDJ";
        folders->Write(docs + u"\\settings.xml",
                       "<settings><skin>Default:Pro</skin>" + std::string(200, ' ') + "</settings>");
        std::filesystem::create_directories(folders->Native(docs + u"\\Pads"));
        std::filesystem::create_directories(folders->Native(docs + u"\\CustomMappers"));
        core::Identity().VDJDocsPath = docs;
        core::ResetSettings();
        content::LoadQuickSelectPadPageTable();
        sampler::LoadQuickSelectSamplerBankTable();
        localization::LanguageTextList words;
        for (const auto& row : localization::ReadHelpTable(localization::HelpTable::DeviceMapper)) {
            words.push_back({row.Key, row.Text});
        }
        localization::LangDeviceMapper.Set(std::move(words));
        platform::SetMessageBoxStandIn([](std::u16string_view, std::u16string_view text, unsigned) {
            ADD_FAILURE() << "box: " << ToUtf8(text);
            return platform::kAnswerOk;
        });
        content::RegisterServices();
        broadcast::RegisterServices();
        ASSERT_TRUE(vdjlink::SetupCommandData());
        ASSERT_TRUE(vdjlink::XtractVDJFiles(true, false));

        files_ = new std::map<std::string, std::string>;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders->Native(docs))) {
            const std::string folder = entry.path().parent_path().filename().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
            if (folder != "Mappers" && folder != "Pads" && folder != "Devices") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            (*files_)[folder + "/" + entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        (*files_)["Mappers/performance keymap"] = ToUtf8(content::ProcessMapperPlaceholders(
            content::DeployedCustomKeymapText(FromUtf8(embedded::DataText("content/performance_keymap.xml")))));

        platform::SetMessageBoxStandIn(nullptr);
        vdjlink::SetBrowserInfoScriptBuilder(nullptr);
        vdjlink::SetMapperPlaceholderProcessor(nullptr);
        vdjlink::SetCustomKeyMapRefresher(nullptr);
        vdjlink::SetPadPageInstaller(nullptr);
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        localization::LangDeviceMapper.Set({});
        core::ResetSettings();
        core::Identity().VDJDocsPath.clear();
    }

    static const std::map<std::string, std::string>& Files() { return *files_; }

    static std::vector<Script> Scripts() {
        std::vector<Script> scripts;
        const std::regex map("<map value=\"([^\"]*)\" action=\"([^\"]*)\"");
        const std::regex pad("<((?:shift_)?pad\\d+|param\\d+)(?: name=\"([^\"]*)\")?>([^<]*)</\\1>");
        for (const auto& [file, text] : Files()) {
            if (file.starts_with("Pads/")) {
                for (std::sregex_iterator it(text.begin(), text.end(), pad), end; it != end; ++it) {
                    const std::string slot = (*it)[1];
                    scripts.push_back({file, slot, Decoded((*it)[3]), slot.starts_with("param") ? Script::Param : Script::Pad});
                    const std::string name = Decoded((*it)[2]);
                    if (name.find('`') != std::string::npos) scripts.push_back({file, slot + " name", name, Script::PadName});
                }
            } else if (file.starts_with("Mappers/")) {
                const Script::Kind kind = file == "Mappers/Corvalen.xml" ? Script::Mapper : Script::Key;
                for (std::sregex_iterator it(text.begin(), text.end(), map), end; it != end; ++it) {
                    scripts.push_back({file, (*it)[1], Decoded((*it)[2]), kind});
                }
            }
        }
        return scripts;
    }

private:
    static inline std::map<std::string, std::string>* files_ = nullptr;
};

TEST_F(WrittenScripts, AreTheFilesOfAFirstStart) {
    for (const char* file : {"Devices/Corvalen.xml", "Mappers/Corvalen.xml", "Mappers/KEYBOARD - AccessKeys.xml",
                             "Mappers/KEYBOARD - CustomAccessKeys.xml", "Pads/CorvalenSampler.xml",
                             "Pads/Corvalen Auto BPM Transitions.xml"}) {
        EXPECT_TRUE(Files().count(file)) << file;
    }
    std::map<Script::Kind, int> kinds;
    for (const Script& script : Scripts()) ++kinds[script.kind];
    EXPECT_GT(kinds[Script::Key], 380 + 2);
    EXPECT_GT(kinds[Script::Mapper], 900);
    EXPECT_GT(kinds[Script::Pad], 100);
}

// VirtualDJ may or may not tell "$PageKeyMode" from "$pagekeymode"; the
// files must not leave that to it: a variable one script sets and another
// reads is spelt the same everywhere.
TEST_F(WrittenScripts, EachVariableHasOneSpelling) {
    const std::regex variable("@?\\$[A-Za-z_][A-Za-z0-9_]*");
    std::map<std::string, std::set<std::string>> spellings;
    for (const auto& [file, text] : Files()) {
        const std::string read = Decoded(text);
        for (std::sregex_iterator it(read.begin(), read.end(), variable), end; it != end; ++it) {
            const std::string name = it->str();
            spellings[ToUtf8(core::ToLower(FromUtf8(name)))].insert(name);
        }
    }
    EXPECT_GT(spellings.size(), 30u);
    for (const auto& [name, forms] : spellings) {
        EXPECT_EQ(forms.size(), 1u) << name << ": " << testing::PrintToString(forms);
    }
}

}  // namespace
