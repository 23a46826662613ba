// The device definition that the program writes, played back: every text
// output makes the message VirtualDJ would send for it, and the road names
// what arrives. A command's output must name its own command; a fixed output
// must give the header that the protocol assigns to its name.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/program_identity.h"
#include "core/text.h"
#include "platform/files.h"
#include "scenario_fixture.h"
#include "scenario_runner.h"
#include "support/xml_check.h"
#include "vdjlink/command_table.h"
#include "vdjlink/sysex.h"
#include "vdjlink/vdj_files.h"

namespace {

// The headers of the protocol's fixed outputs, by output name.
const std::map<std::string, std::u16string_view> kFixedHeaders = {
    {"SPEECHVERSION", vdjlink::SPEECHVERSION},
    {"SPEECHBUILD", vdjlink::SPEECHBUILD},
    {"SPEECHVDJHWND", vdjlink::SPEECHVDJHWND},
    {"SPEECHBROWSER", vdjlink::SPEECHBROWSER},
    {"SPEECHSTATUSW", vdjlink::SPEECHSTATUSW},
    {"SPEECHSTATUSWS", vdjlink::SPEECHSTATUSWS},
    {"SPEECHOUT", vdjlink::SPEECHOUT},
    {"SPEECHLOADEDDECKONE", vdjlink::SPEECHLOADEDDECKONE},
    {"SPEECHLOADEDDECKTWO", vdjlink::SPEECHLOADEDDECKTWO},
    {"SPEECHLOADEDDECKTHREE", vdjlink::SPEECHLOADEDDECKTHREE},
    {"SPEECHLOADEDDECKFOUR", vdjlink::SPEECHLOADEDDECKFOUR},
    {"SPEECHDECK", vdjlink::SPEECHDECK},
};

scenarios::Bytes HexBytes(const std::string& hex) {
    scenarios::Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class VDJFilesRoundTrip : public scenarios::ScenarioTest {};

TEST_F(VDJFilesRoundTrip, EveryOutputOfTheWrittenDefinitionReachesItsName) {
    core::Identity().VDJDocsPath = Docs();
    ASSERT_TRUE(vdjlink::XtractVDJFiles(false, false));
    core::Identity().VDJDocsPath.clear();
    EXPECT_TRUE(Boxes().empty());

    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(folders.Read(Docs() + u"\\Devices\\Corvalen.xml"), items, error)) << error;

    const auto table = vdjlink::CommandData();
    std::map<std::string, std::string> commandByOutput;
    for (const auto& command : table->VDJData) {
        std::u16string output = u"SPEECH" + core::ReplaceAll(command.ShowTextCommand, u"@", u"");
        commandByOutput[core::ToUtf8(output)] = core::ToUtf8(command.ShowTextCommand);
    }

    scenarios::Scenario scenario;
    scenario.name = "written device definition";
    scenario.handler = "names";
    scenario.gaps = {0};
    std::size_t fixed = 0, commands = 0;
    for (const auto& item : items) {
        if (item.name != "text") continue;
        const std::string name = item.Attribute("name");
        scenarios::Bytes message = HexBytes(item.Attribute("sysex"));
        const std::size_t offset = std::stoul(item.Attribute("offset"));
        ASSERT_EQ(message.size(), offset + std::stoul(item.Attribute("size")) + 1) << name;
        // A short text over the reserved spaces, as VirtualDJ writes a value.
        message[offset] = 'o';
        message[offset + 1] = 'k';
        scenario.messages.push_back(message);
        if (const auto header = kFixedHeaders.find(name); header != kFixedHeaders.end()) {
            scenario.expected.push_back("speak " + core::ToUtf8(header->second) + " ok");
            ++fixed;
        } else {
            ASSERT_TRUE(commandByOutput.count(name)) << name << " is the output of no command";
            scenario.expected.push_back("speak " + commandByOutput[name] + " ok");
            ++commands;
        }
    }
    EXPECT_EQ(fixed, kFixedHeaders.size());
    EXPECT_EQ(commands, table->VDJData.size());

    EXPECT_EQ(Play(scenario), scenario.expected);
    EXPECT_EQ(platform::host::LostMidiMessages(), 0u);
}

}  // namespace
#endif
