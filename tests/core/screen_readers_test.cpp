// Detecting NVDA and JAWS, and putting NVDA's library in place.
#ifndef _WIN32

#include <filesystem>

#include "core/text.h"
#include "tests/core/speech_fixture.h"

namespace speechtest {
namespace {

using platform::host::Counters;
using platform::host::ScriptSpeechWorld;
using platform::host::SpeechWorld;

const std::string kCarried = "carried copy of the library";

class NvdaDetection : public SpeechTest {
protected:
    void Carry() { core::SetCarriedNvdaClientForTests(kCarried); }
    void NvdaWindow() {
        ShowWindows({u"Desktop", u"NVDA"});
    }
    void NvdaAnswers(bool runs) {
        ScriptSpeechWorld([runs](SpeechWorld& w) { w.nvdaRunningStatus = runs ? 0 : 1; });
    }
    bool LibraryExists() const { return std::filesystem::exists(folders.Native(NvdaLibraryPath())); }
    std::string Library() const { return folders.Read(NvdaLibraryPath()); }
};

TEST_F(NvdaDetection, TheCarriedCopyInPlaceIsLoadedWithoutAnNvdaWindow) {
    Carry();
    folders.Write(NvdaLibraryPath(), kCarried);
    NvdaAnswers(false);
    EXPECT_EQ(core::DetectNVDA(), 0);
    EXPECT_EQ(Counters().nvdaLoads, 1);
    EXPECT_EQ(Counters().lastNvdaPath, NvdaLibraryPath());
    NvdaAnswers(true);
    EXPECT_EQ(core::DetectNVDA(), 1);
}

TEST_F(NvdaDetection, NothingIsWrittenOrLoadedWithoutAnNvdaWindow) {
    Carry();
    EXPECT_EQ(core::DetectNVDA(), 0);
    EXPECT_FALSE(LibraryExists());
    EXPECT_EQ(Counters().nvdaLoads, 0);
    // A file of another content stays as it is.
    folders.Write(NvdaLibraryPath(), "another library");
    EXPECT_EQ(core::DetectNVDA(), 0);
    EXPECT_EQ(Library(), "another library");
    EXPECT_EQ(Counters().nvdaLoads, 0);
}

TEST_F(NvdaDetection, AFileThatDiffersIsReplacedWhileNvdaRuns) {
    // The content decides, not the size: a file of the same size is replaced.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"missing", ""},
        {"same size, other content", std::string(kCarried.size(), 'x')},
        {"other size", "short"},
    };
    Carry();
    NvdaWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folders.Native(NvdaLibraryPath()));
        if (!c.file.empty()) folders.Write(NvdaLibraryPath(), c.file);
        const int loads = Counters().nvdaLoads;
        EXPECT_EQ(core::DetectNVDA(), 1);
        EXPECT_EQ(Library(), kCarried);
        EXPECT_EQ(Counters().nvdaLoads, loads + 1);
    }
}

TEST_F(NvdaDetection, ALibraryThatCannotBeWrittenCountsAsNoNvda) {
    Carry();
    NvdaWindow();
    std::filesystem::create_directories(folders.Native(NvdaLibraryPath()));  // a folder of that name
    EXPECT_EQ(core::DetectNVDA(), 0);
    EXPECT_EQ(Counters().nvdaLoads, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(core::SetSpeechHandler(u"nvda"), 1);
    EXPECT_EQ(core::GetSpeechHandler(), u"INTERNAL");
}

TEST_F(NvdaDetection, WithoutACarriedCopyOnlyALibraryBesideTheProgramIsUsed) {
    NvdaWindow();
    EXPECT_EQ(core::DetectNVDA(), 0);
    EXPECT_FALSE(LibraryExists());
    folders.Write(NvdaLibraryPath(), "library put there by hand");
    ShowWindows({});
    EXPECT_EQ(core::DetectNVDA(), 1);
    EXPECT_EQ(Library(), "library put there by hand");
}

TEST_F(NvdaDetection, ALibraryThatFailsToBindLeavesNvdaSilentNotBroken) {
    folders.Write(NvdaLibraryPath(), "library");
    ASSERT_EQ(core::DetectNVDA(), 1);
    ScriptSpeechWorld([](SpeechWorld& w) { w.nvdaLacksEntry = true; });
    EXPECT_EQ(core::DetectNVDA(), 0);
    // Nothing of the earlier load stays bound: NVDA as the channel says nothing.
    core::SetActiveSpeechHandler(u"NVDA");
    core::Speak(u"hello", 1, u"");
    core::StopSpeech(1, 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(NvdaDetection, ChoosingTheEngineStillPutsNvdasLibraryInPlace) {
    Carry();
    NvdaWindow();
    EXPECT_EQ(core::SetSpeechHandler(u"internal"), 1);
    EXPECT_EQ(Library(), kCarried);
}

TEST_F(SpeechTest, AnyWindowTitleNamingTheScreenReaderCounts) {
    const struct {
        std::u16string title;
        bool nvda;
        bool jaws;
    } cases[] = {
        {u"NVDA", true, false},
        {u"nvda settings", true, false},
        {u"Notes on NvDa.txt - Notepad", true, false},
        {u"JAWS", false, true},
        {u"JAWS 2024 - Startup Wizard", false, true},
        {u"jawsome mix.mp3 - VirtualDJ", false, true},
        {u"N V D A", false, false},
        {u"", false, false},
    };
    folders.Write(NvdaLibraryPath(), "library");
    core::SetCarriedNvdaClientForTests(kCarried);  // so that the window decides
    ScriptSpeechWorld([](SpeechWorld& w) { w.jawsRegistered = true; });
    core::InitSpeech();
    for (const auto& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.title));
        folders.Write(NvdaLibraryPath(), "library");
        ShowWindows({u"VirtualDJ", c.title});
        EXPECT_EQ(core::DetectNVDA(), c.nvda ? 1 : 0);
        EXPECT_EQ(core::DetectJAWS(), c.jaws ? 1 : 0);
    }
}

TEST_F(SpeechTest, JawsIsDetectedOnlyWithItsAutomationObject) {
    const struct {
        bool registered;
        bool window;
        int detected;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.registered << c.window);
        platform::host::ResetSpeechWorld();
        ScriptSpeechWorld([&](SpeechWorld& w) { w.jawsRegistered = c.registered; });
        ShowWindows(c.window ? std::vector<std::u16string>{u"JAWS"} : std::vector<std::u16string>{});
        core::InitSpeech();
        EXPECT_EQ(core::JawsObjectExists(), c.registered);
        EXPECT_EQ(core::DetectJAWS(), c.detected);
    }
    // The object is created once, at start, not at each detection.
    EXPECT_EQ(Counters().jawsCreations, 0);
    ScriptSpeechWorld([](SpeechWorld& w) { w.jawsRegistered = true; });
    EXPECT_EQ(core::DetectJAWS(), 0);
    EXPECT_FALSE(core::JawsObjectExists());
}

}  // namespace
}  // namespace speechtest

#endif
