// Runs every scenario of data/ (and of the folder that VDJ_SCENARIOS names):
// the messages go in through the MIDI stand-in on a manual clock, NVDA is the
// speech channel, and its whole record must match the .speech file.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech_fixture.h"
#include "core/text.h"
#include "embedded/Fixtures_scenarios.h"
#include "platform/host/gui_host.h"
#include "platform/host/midi_host.h"
#include "scenario_fixture.h"
#include "scenario_runner.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"

namespace {

namespace host = platform::host;
using scenarios::Scenario;

struct Source {
    std::string name;
    bool hasSyx = false;
    std::string syx;
    std::string speech;
};

void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Source> AllScenarios() {
    std::vector<Source> all;
    for (std::string_view name : embedded::Fixtures_scenariosNames()) {
        if (!name.ends_with(".speech")) continue;
        Source source;
        source.name = std::string(name.substr(0, name.size() - 7));
        const std::string syx = source.name + ".syx";
        for (std::string_view other : embedded::Fixtures_scenariosNames()) source.hasSyx |= other == syx;
        source.syx = std::string(embedded::Fixtures_scenariosText(syx));
        source.speech = std::string(embedded::Fixtures_scenariosText(name));
        all.push_back(std::move(source));
    }
    if (const char* folder = std::getenv("VDJ_SCENARIOS"); folder != nullptr && *folder != 0) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() != ".speech") continue;
            Source source;
            source.name = "VDJ_SCENARIOS/" + entry.path().stem().string();
            std::filesystem::path syx = entry.path();
            syx.replace_extension(".syx");
            source.hasSyx = std::filesystem::exists(syx);
            source.syx = ReadWhole(syx);
            source.speech = ReadWhole(entry.path());
            all.push_back(std::move(source));
        }
    }
    return all;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

class ScenarioRun : public scenarios::ScenarioTest, public ::testing::WithParamInterface<Source> {};

TEST_P(ScenarioRun, SpeaksAsRecorded) {
    const Source& source = GetParam();
    ASSERT_TRUE(source.hasSyx) << source.name << ".syx is missing";
    Scenario scenario;
    scenario.name = source.name;
    scenario.messages = scenarios::SplitMessages(source.syx);
    const std::string problem = scenarios::ParseSpeechFile(source.speech, scenario);
    ASSERT_EQ(problem, "") << source.name << ".speech";

    const std::vector<std::string> record = Play(scenario);
    EXPECT_EQ(host::LostMidiMessages(), 0u);
    if (record != scenario.expected) {
        std::size_t first = 0;
        while (first < record.size() && first < scenario.expected.size() && record[first] == scenario.expected[first]) {
            ++first;
        }
        ADD_FAILURE() << source.name << ": the record differs from line " << first + 1 << " of the record on\n"
                      << "expected:\n" << Joined(scenario.expected) << "heard:\n" << Joined(record);
    }
}

std::string TestName(const ::testing::TestParamInfo<Source>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scripted, ScenarioRun, ::testing::ValuesIn(AllScenarios()), TestName);

// The runner reads its files as the README describes.
TEST(ScenarioFiles, DirectivesAndRecordAreRead) {
    Scenario s;
    EXPECT_EQ(scenarios::ParseSpeechFile("# a comment\nhandler echo\ngaps 10 0 250\n\nspeak a b\nstop\n", s), "");
    EXPECT_EQ(s.handler, "echo");
    EXPECT_EQ(s.expected, (std::vector<std::string>{"speak a b", "stop"}));
    EXPECT_EQ(scenarios::GapBefore(s, 0), 10);
    EXPECT_EQ(scenarios::GapBefore(s, 1), 0);
    EXPECT_EQ(scenarios::GapBefore(s, 5), 250);

    const std::vector<std::pair<std::string, std::string>> faults = {
        {"handler nobody\n", "line 1: no handler is named nobody"},
        {"gap -5\n", "line 1: not a number of milliseconds: -5"},
        {"gap 1 2\n", "line 1: gap takes one number"},
        {"volume 3\n", "line 1: no directive is named volume"},
        {"speak x\ngap 0\n",
         "line 2: not a line of the record (speak, stop, keys, box, chooser, file, menus, settings): gap 0"},
    };
    for (const auto& [text, problem] : faults) {
        Scenario other;
        EXPECT_EQ(scenarios::ParseSpeechFile(text, other), problem);
    }
    const std::string bytes("\xF0\x21\xF7\x41\xF7\xF0\x01", 7);
    EXPECT_EQ(scenarios::SplitMessages(bytes),
              (std::vector<scenarios::Bytes>{{0xF0, 0x21, 0xF7}, {0x41, 0xF7}, {0xF0, 0x01}}));
}

}  // namespace
#endif
