// The "names" handler: as "echo", but a header that a command of the command
// table has is spoken as that command's name. The runner builds the table
// before every scenario, in a fresh documents folder with default settings.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <string>

#include "core/program_identity.h"
#include "core/speech.h"
#include "core/text.h"
#include "embedded/Fixtures_scenarios.h"
#include "scenario_runner.h"
#include "support/test_env.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"

namespace {

const bool kNames = scenarios::RegisterHandler("names", [] {
    vdjlink::SetMidiMessageHandler([](std::u16string_view header, std::u16string_view text, std::int64_t) {
        const auto table = vdjlink::CommandData();
        const vdjlink::VDJDataEntry* command = vdjlink::FindCommandBySysEx(*table, header);
        std::u16string spoken = command ? command->ShowTextCommand : std::u16string(header);
        if (!text.empty()) spoken.append(u" ").append(text);
        core::Speak(spoken, 1, u"");
    });
});

// The bytes that the "sysex" attribute of a command's device line gives.
scenarios::Bytes DeviceLineBytes(const vdjlink::VDJDataEntry& command) {
    const std::u16string line = vdjlink::DeviceLine(command);
    const std::size_t start = line.find(u"sysex=\"") + 7;
    const std::u16string hex = line.substr(start, line.find(u'"', start) - start);
    scenarios::Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(core::TextToNumber(u"$" + hex.substr(i, 2))));
    return bytes;
}

// The scenarios' value messages are made as VirtualDJ makes them: the bytes of
// the command's device line with the value written over the reserved spaces.
TEST(CommandValueScenarios, MessagesFollowTheDeviceLines) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents() + u"\\VirtualDJ";
    folders.Write(docs + u"\\settings.xml", "");
    core::SetVDJDocsPathLookup([docs] { return docs; });
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto table = vdjlink::CommandData();
    std::size_t checked = 0;
    for (const char* file : {"builtin_command_values.syx", "default_file_command_values.syx"}) {
        for (const scenarios::Bytes& message : scenarios::SplitMessages(std::string(embedded::Fixtures_scenariosText(file)))) {
            std::u16string header;
            for (std::size_t i = 0; i < 6 && i < message.size(); ++i) {
                constexpr char16_t kHex[] = u"0123456789ABCDEF";
                header += kHex[message[i] >> 4];
                header += kHex[message[i] & 0xF];
            }
            const vdjlink::VDJDataEntry* command = vdjlink::FindCommandBySysEx(*table, header);
            if (command == nullptr) continue;  // the header of no command stays as sent
            const scenarios::Bytes template_ = DeviceLineBytes(*command);
            ASSERT_EQ(message.size(), template_.size()) << file;
            for (std::size_t i = 0; i < message.size(); ++i) {
                if (template_[i] != 0x20) {
                    EXPECT_EQ(message[i], template_[i]) << file << " byte " << i;
                }
            }
            // The value first, then the spaces that it left.
            std::size_t i = 6;
            while (i + 1 < message.size() && message[i] != 0x20) ++i;
            while (i + 1 < message.size()) EXPECT_EQ(message[i++], 0x20) << file;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 7u);
    core::SetVDJDocsPathLookup(nullptr);
    vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
}

}  // namespace
#endif
