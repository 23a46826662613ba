#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "sampler/sample_rules.h"
#include "support/test_env.h"

namespace {

using sampler::SampleBankEntry;
using sampler::SampleEntry;

SampleEntry Named(std::u16string name, std::u16string folder = u"") {
    SampleEntry s;
    s.FileName = std::move(name);
    s.Folder = std::move(folder);
    return s;
}

std::u16string Names(const std::vector<SampleEntry>& samples) {
    std::u16string out;
    for (const auto& s : samples) out += s.FileName;
    return out;
}

TEST(BankLayouts, NewBanksFollowTheLayoutSetting) {
    const SampleBankEntry legacy = sampler::NewBankEntry(u"Drums", true);
    EXPECT_EQ(legacy.Name, u"Drums");
    EXPECT_EQ(legacy.BankFolder, u"");
    EXPECT_EQ(legacy.BankFile, u"Drums.xml");
    EXPECT_EQ(legacy.SampleFolder, u"Drums\\");
    EXPECT_FALSE(sampler::IsBankFolderBank(legacy));
    const SampleBankEntry folder = sampler::NewBankEntry(u"Drums", false);
    EXPECT_EQ(folder.Name, u"Drums.bank");
    EXPECT_EQ(folder.BankFolder, u"Drums.bank\\");
    EXPECT_EQ(folder.BankFile, u"bank.xml");
    EXPECT_EQ(folder.SampleFolder, u"Drums.bank\\");
    EXPECT_TRUE(sampler::IsBankFolderBank(folder));
    EXPECT_EQ(sampler::BankFilePath(u"C:\\S\\", folder), u"C:\\S\\Drums.bank\\bank.xml");

    core::ResetSettings();
    EXPECT_TRUE(sampler::NewBanksAreLegacy());
    for (const auto& [value, legacyLayout] : {std::pair<std::u16string, bool>{u"SampleBank V2", false},
                                             {u"legacy (v1)", false}, {u"legacy (V1)", true}}) {
        core::WithSettings([&value = value](core::Settings& s) { s.CorvalenCreateSampleBankAs = value; });
        EXPECT_EQ(sampler::NewBanksAreLegacy(), legacyLayout) << core::ToUtf8(value);
    }
    core::ResetSettings();
}

TEST(BankLayouts, RefusesNamesWindowsCannotHold) {
    for (std::u16string_view good : {u"Drums", u"My Bank 2", u"R&B", u"Ünïcödé", u"a.b", u"CONSOLE", u"COM0", u"LPT10"}) {
        EXPECT_TRUE(sampler::IsAcceptableBankName(good)) << core::ToUtf8(good);
    }
    for (std::u16string_view bad :
         {u"", u".", u"..", u"a\\b", u"a/b", u"C:x", u"a*", u"a?", u"a\"b", u"a<b", u"a>b", u"a|b", u"end.", u"tab\t",
          u"CON", u"con", u"PRN.txt", u"aux.bank", u"NUL", u"COM1", u"lpt9.xml", u"COM9"}) {
        EXPECT_FALSE(sampler::IsAcceptableBankName(bad)) << core::ToUtf8(bad);
    }
}

TEST(SampleFileRule, FindsTheFileOfAnEntry) {
    const std::u16string root = u"C:\\S\\";
    const SampleBankEntry legacy = sampler::NewBankEntry(u"Drums", true);
    const SampleBankEntry folder = sampler::NewBankEntry(u"Drums", false);
    const struct {
        const SampleBankEntry* bank;
        SampleEntry sample;
        std::u16string path;
    } cases[] = {
        {&folder, Named(u"kick.wav"), u"C:\\S\\Drums.bank\\kick.wav"},
        {&folder, Named(u"kick.wav", u"Other\\"), u"C:\\S\\Other\\kick.wav"},
        {&legacy, Named(u"kick.wav", u"Drums\\"), u"C:\\S\\Drums\\kick.wav"},
        {&legacy, Named(u"kick.wav"), u"C:\\S\\kick.wav"},
        {&legacy, Named(u"kick.wav", u"D:\\Loops\\"), u"D:\\Loops\\kick.wav"},
        {&folder, Named(u"kick.wav", u"D:\\Loops\\"), u"D:\\Loops\\kick.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(sampler::SampleFilePath(root, *c.bank, c.sample), c.path);
    // The bank manager's view of another bank's samples.
    EXPECT_EQ(sampler::ResolveBankSamplePath(root, folder, Named(u"kick.wav")), u"C:\\S\\Drums.bank\\kick.wav");
    EXPECT_EQ(sampler::ResolveBankSamplePath(root, legacy, Named(u"kick.wav", u"Drums\\")), u"C:\\S\\Drums\\kick.wav");
    EXPECT_EQ(sampler::ResolveBankSamplePath(root, legacy, Named(u"k.wav", u"D:\\L\\")), u"D:\\L\\k.wav");
}

TEST(CurrentEntry, AdditionsGoAfterTheCurrentEntry) {
    std::vector<SampleEntry> samples = {Named(u"a"), Named(u"b"), Named(u"c")};
    // Right after opening (the last entry is current): at the end, in order.
    int current = sampler::CurrentAfterWalk(samples);
    current = sampler::InsertSample(samples, current, Named(u"d"));
    current = sampler::InsertSample(samples, current, Named(u"e"));
    EXPECT_EQ(Names(samples), u"abcde");
    EXPECT_EQ(current, 4);
    // After a command on row 1 ("b"): directly after it.
    EXPECT_EQ(sampler::InsertSample(samples, 1, Named(u"x")), 2);
    EXPECT_EQ(Names(samples), u"abxcde");
    // With none current: at the front.
    EXPECT_EQ(sampler::InsertSample(samples, -1, Named(u"f")), 0);
    EXPECT_EQ(Names(samples), u"fabxcde");
    std::vector<SampleEntry> empty;
    EXPECT_EQ(sampler::CurrentAfterWalk(empty), -1);
    EXPECT_EQ(sampler::InsertSample(empty, -1, Named(u"n")), 0);
}

TEST(CurrentEntry, RemovingAndMoving) {
    std::vector<SampleEntry> samples = {Named(u"a"), Named(u"b"), Named(u"c")};
    EXPECT_EQ(sampler::RemoveSample(samples, 1), 0);  // the one before becomes current
    EXPECT_EQ(Names(samples), u"ac");
    EXPECT_EQ(sampler::RemoveSample(samples, 0), -1);  // none before the first
    EXPECT_EQ(sampler::RemoveSample(samples, 5), -1);
    EXPECT_EQ(sampler::RemoveSample(samples, -1), -1);
    EXPECT_EQ(Names(samples), u"c");

    samples = {Named(u"a"), Named(u"b"), Named(u"c")};
    const struct {
        int row, delta;
        bool moved;
        std::u16string after;
    } moves[] = {
        {2, -1, true, u"acb"}, {0, -1, false, u"acb"}, {2, +1, false, u"acb"},
        {0, +1, true, u"cab"}, {-1, -1, false, u"cab"}, {-1, +1, false, u"cab"},
    };
    for (const auto& m : moves) {
        EXPECT_EQ(sampler::MoveSample(samples, m.row, m.delta), m.moved) << m.row << " " << m.delta;
        EXPECT_EQ(Names(samples), m.after);
    }
}

// Each sample as "name: its kept attributes", places included.
std::vector<std::u16string> Elements(const std::vector<SampleEntry>& samples) {
    std::vector<std::u16string> out;
    for (const auto& s : samples) out.push_back(s.FileName + u":" + core::Join(s.OtherAttributes, u" "));
    return out;
}

// The places of the list, in list order, stay the bank's layout whatever the
// file holds: a sample read without a place first gets the one a save would
// give it, a place named twice stays a place of the layout, a place written
// amid other attributes is replaced where it stood, and one that holds no
// number moves as it stands.
TEST(CurrentEntry, TheListCommandsHandThePlacesOnInListOrder) {
    const struct {
        const char* what;
        std::u16string bank;
        std::function<void(std::vector<SampleEntry>&)> command;
        std::vector<std::u16string> after;
    } cases[] = {
        {"fewer places than samples, the last moved up",
         u"<samplerbank><sample path=\"a\" slot=\"0\" col=\"0\" /><sample path=\"b\" />"
         u"<sample path=\"c\" slot=\"2\" col=\"2\" /></samplerbank>",
         [](auto& s) { sampler::MoveSample(s, 2, -1); },
         {u"a:slot=\"0\" col=\"0\"", u"c:slot=\"1\" col=\"1\"", u"b:slot=\"2\" col=\"2\""}},
        {"no places at all, the first removed", u"<samplerbank><sample path=\"a\" /><sample path=\"b\" /></samplerbank>",
         [](auto& s) { sampler::RemoveSample(s, 0); }, {u"b:slot=\"0\" col=\"0\""}},
        {"a place named twice, the first removed",
         u"<samplerbank><sample path=\"a\" slot=\"0\" /><sample path=\"b\" slot=\"0\" />"
         u"<sample path=\"c\" slot=\"1\" /></samplerbank>",
         [](auto& s) { sampler::RemoveSample(s, 0); }, {u"b:slot=\"0\"", u"c:slot=\"0\""}},
        {"a place named twice, an addition at the front",
         u"<samplerbank><sample path=\"a\" slot=\"0\" /><sample path=\"b\" slot=\"0\" /></samplerbank>",
         [](auto& s) { sampler::InsertSample(s, -1, Named(u"n")); }, {u"n:slot=\"0\"", u"a:slot=\"0\"", u"b:slot=\"1\""}},
        {"places amid other attributes, in either quote style",
         u"<samplerbank><sample path=\"a\" gain=\"-3\" slot='0' loop=\"yes\" col='0' />"
         u"<sample path=\"b\" slot=\"1\" col=\"1\" volume=\"0.8\" /></samplerbank>",
         [](auto& s) { sampler::MoveSample(s, 0, +1); },
         {u"b:slot='0' col='0' volume=\"0.8\"", u"a:gain=\"-3\" slot=\"1\" col=\"1\" loop=\"yes\""}},
        {"the last sample pushed on keeps its place where it stood",
         u"<samplerbank><sample path=\"a\" slot=\"0\" col=\"0\" /><sample path=\"b\" gain=\"-3\" slot=\"1\" col=\"1\" /></samplerbank>",
         [](auto& s) { sampler::InsertSample(s, 0, Named(u"n")); },
         {u"a:slot=\"0\" col=\"0\"", u"n:slot=\"1\" col=\"1\"", u"b:gain=\"-3\" slot=\"2\" col=\"2\""}},
        {"a place that holds no number",
         u"<samplerbank><sample path=\"a\" slot=\"x\" /><sample path=\"b\" slot=\"4\" /></samplerbank>",
         [](auto& s) { sampler::MoveSample(s, 1, -1); }, {u"b:slot=\"x\"", u"a:slot=\"4\""}},
        {"a grid place without a row, removed from the front",
         u"<samplerbank><sample path=\"a\" col=\"0\" row=\"0\" /><sample path=\"b\" col=\"1\" />"
         u"<sample path=\"c\" col=\"0\" row=\"1\" /></samplerbank>",
         [](auto& s) { sampler::RemoveSample(s, 0); }, {u"b:col=\"0\" row=\"0\"", u"c:col=\"1\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SampleEntry> samples = sampler::ParseSamplerBankFile(c.bank).Samples;
        c.command(samples);
        EXPECT_EQ(Elements(samples), c.after);
    }
}

TEST(SampleFileDeletion, OnlyBelowTheRootAndThroughNoLink) {
    testsupport::TestFolders folders;
    const std::u16string root = folders.Documents() + u"\\Sampler\\";
    folders.Write(root + u"Drums\\kick.wav", "kick");
    folders.Write(root + u"top.wav", "top");
    folders.Write(folders.Documents() + u"\\outside.wav", "outside");
    std::error_code linkError;
    std::filesystem::create_directory_symlink(folders.Native(folders.Documents()), folders.Native(root + u"Link"),
                                              linkError);
    const struct {
        std::u16string path;
        bool deletable;
    } cases[] = {
        {root + u"Drums\\kick.wav", true},
        {root + u"top.wav", true},
        {core::ToUpper(root) + u"TOP.WAV", true},
        {root + u"Drums\\..\\..\\outside.wav", false},
        {root + u"..\\outside.wav", false},
        {root + u".\\top.wav", false},
        {root + u"Drums\\\\kick.wav", false},
        {root + u"Link\\outside.wav", false},
        {folders.Documents() + u"\\outside.wav", false},
        {u"D:\\Loops\\kick.wav", false},
        {root, false},
    };
    for (const auto& c : cases) {
        if (linkError && core::Contains(c.path, u"Link")) continue;  // no links on this system
        EXPECT_EQ(sampler::IsDeletableSampleFile(root, c.path), c.deletable) << core::ToUtf8(c.path);
    }
}

TEST(SampleFileDeletion, SeesTheSamplesOtherBanksName) {
    testsupport::TestFolders folders;
    const std::u16string root = folders.Documents() + u"\\Sampler\\";
    folders.Write(root + u"Drums.xml", "<samplerbank>\r\n\t<sample path=\"Drums\\kick.wav\" />\r\n"
                                       "\t<sample path=\"Drums\\snare.wav\" />\r\n</samplerbank>\r\n");
    folders.Write(root + u"Loops.xml", "<samplerbank>\r\n\t<sample path=\"Drums/Kick.wav\" />\r\n</samplerbank>\r\n");
    folders.Write(root + u"Vox.bank\\bank.xml", "<samplerbank>\r\n\t<sample path=\"hey.wav\" />\r\n</samplerbank>\r\n");
    folders.Write(root + u"Vox.bank\\notes.txt", "not a bank");
    const std::vector<SampleBankEntry> banks = sampler::ListBanks(root);
    ASSERT_EQ(banks.size(), 3u);

    SampleBankEntry drums = sampler::NewBankEntry(u"Drums", true);
    std::vector<SampleEntry> samples = {Named(u"kick.wav", u"Drums\\"), Named(u"snare.wav", u"Drums\\"),
                                        Named(u"snare.wav", u"Drums\\")};
    // Named by another bank (in another spelling): shared.
    EXPECT_TRUE(sampler::IsSampleFileShared(root, drums, samples, 0, root + u"Drums\\kick.wav"));
    // Named twice in the open bank: shared; once (the entry itself): not.
    EXPECT_TRUE(sampler::IsSampleFileShared(root, drums, samples, 1, root + u"Drums\\snare.wav"));
    samples.pop_back();
    EXPECT_FALSE(sampler::IsSampleFileShared(root, drums, samples, 1, root + u"Drums\\snare.wav"));
    // A bank-folder bank names its samples beside its file.
    EXPECT_TRUE(sampler::IsSampleFileShared(root, drums, samples, 1, root + u"Vox.bank\\hey.wav"));
    EXPECT_FALSE(sampler::IsSampleFileShared(root, drums, samples, 1, root + u"hey.wav"));
}

}  // namespace
