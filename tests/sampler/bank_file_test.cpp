#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "embedded/Fixtures_sampler.h"
#include "platform/files.h"
#include "sampler/bank_file.h"
#include "support/test_env.h"

namespace {

using sampler::SampleEntry;
using sampler::SamplerBankFile;

std::string Fixture(std::string_view name) { return std::string(embedded::Fixtures_samplerText(name)); }

SamplerBankFile ParseBytes(const std::string& bytes) {
    return sampler::ParseSamplerBankFile(core::FromUtf8KeepBytes(core::StripUtf8Bom(bytes)));
}

// The samples as a write numbers them: those without a place get one.
std::vector<SampleEntry> Placed(std::vector<SampleEntry> samples) {
    sampler::PlaceNewSamples(samples);
    return samples;
}

SampleEntry Sample(std::u16string folder, std::u16string name, std::u16string group = u"", std::u16string color = u"",
                   std::u16string size = u"") {
    SampleEntry s;
    s.Folder = std::move(folder);
    s.FileName = std::move(name);
    s.Group = std::move(group);
    s.Color = std::move(color);
    s.FileSize = std::move(size);
    return s;
}

TEST(SamplerBankFile, WritesTheBankLineByLineWithCrLf) {
    SamplerBankFile bank;
    EXPECT_EQ(sampler::SamplerBankFileBytes(bank),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank>\r\n</samplerbank>\r\n");
    bank.Locked = true;
    bank.StemSwap = true;
    bank.Samples = {Sample(u"Drums\\", u"kick.vdjsample", u"A", u"#FF8000", u"12345"),
                    Sample(u"Drums\\", u"R&B snare.wav", u"Hits & Cuts"), Sample(u"D:\\Loops\\", u"break.wav", u"", u"", u"99")};
    // The hand-written fixture is in the writer's own form, byte for byte.
    EXPECT_EQ(sampler::SamplerBankFileBytes(bank), Fixture("legacy_flags.xml"));
    // Group A, no colour, size 12345: path, group, filesize, slot, col.
    bank.Samples = {Sample(u"", u"a.wav", u"A", u"", u"12345")};
    bank.Locked = false;
    EXPECT_TRUE(core::Contains(sampler::FormatSamplerBankFile(bank),
                               u"<samplerbank stemswap=\"yes\">\r\n\t<sample path=\"a.wav\" group=\"A\" filesize=\"12345\" "
                               u"slot=\"0\" col=\"0\" />\r\n"));
}

// The lines of a text, each with its CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// VirtualDJ's instruments bank lays its samples on a grid of 3 columns by 4
// rows with col and row; a save of any change keeps every sample on its pad
// and changes only the lines of what changed.
TEST(SamplerBankFile, SamplesKeepTheirPlaceOnThePadGrid) {
    const std::string file = Fixture("instruments_grid.xml");
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 15u);  // declaration, bank, 12 samples, end
    auto without = [&](std::size_t line) {
        std::vector<std::string> l = lines;
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(line));
        return l;
    };
    auto added = [](std::vector<std::string> l, std::vector<std::string> samples) {
        l.insert(l.end() - 1, samples.begin(), samples.end());
        return Joined(l);
    };
    std::vector<std::string> swapped = lines;
    std::swap(swapped[5], swapped[6]);
    std::vector<std::string> locked = lines;
    locked[1] = "<samplerbank locked=\"yes\">\r\n";

    const struct {
        const char* what;
        std::function<void(SamplerBankFile&)> edit;
        std::string expected;
    } cases[] = {
        {"nothing", [](SamplerBankFile&) {}, file},
        {"locked", [](SamplerBankFile& b) { b.Locked = true; }, Joined(locked)},
        {"a sample deleted", [](SamplerBankFile& b) { b.Samples.erase(b.Samples.begin() + 4); }, Joined(without(6))},
        {"a sample moved up", [](SamplerBankFile& b) { std::swap(b.Samples[3], b.Samples[4]); }, Joined(swapped)},
        {"a sample added to the full grid",
         [](SamplerBankFile& b) { b.Samples.push_back(Sample(u"Instruments\\", u"Flute.wav")); },
         added(lines, {"\t<sample path=\"Instruments\\Flute.wav\" col=\"0\" row=\"4\" />\r\n"})},
        {"a sample added where one was deleted, and another after it",
         [](SamplerBankFile& b) {
             b.Samples.erase(b.Samples.begin() + 4);
             b.Samples.push_back(Sample(u"Instruments\\", u"Flute.wav", u"Wind", u"#AF52DE"));
             b.Samples.insert(b.Samples.begin(), Sample(u"", u"Oboe.wav"));
         },
         [&] {
             std::vector<std::string> l = without(6);
             l.insert(l.begin() + 2, "\t<sample path=\"Oboe.wav\" col=\"1\" row=\"1\" />\r\n");
             return added(l, {"\t<sample path=\"Instruments\\Flute.wav\" group=\"Wind\" color=\"#AF52DE\" col=\"0\" "
                              "row=\"4\" />\r\n"});
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerBankFile bank = ParseBytes(file);
        c.edit(bank);
        EXPECT_EQ(sampler::SamplerBankFileBytes(bank), c.expected);
    }
    // Read from its file and saved unchanged, the bank is not even written.
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\Instruments.xml";
    folders.Write(path, file);
    EXPECT_EQ(sampler::WriteSamplerBankFile(path, *sampler::ReadSamplerBankFile(path)), sampler::BankWrite::Unchanged);
}

// A row of pads numbered by slot and col (the writer's own form) or by one
// of them, and a bank that names no place: a new sample takes the first free
// number, the others keep theirs.
TEST(SamplerBankFile, NewSamplesTakeTheFirstFreePlace) {
    const struct {
        std::u16string bank;
        std::vector<std::u16string> placesAfterAddingTwo;  // the new samples' place attributes
    } cases[] = {
        {u"<samplerbank><sample path=\"a\" slot=\"0\" col=\"0\" /><sample path=\"c\" slot=\"2\" col=\"2\" /></samplerbank>",
         {u"slot=\"1\" col=\"1\"", u"slot=\"3\" col=\"3\""}},
        {u"<samplerbank><sample path=\"a\" col=\"1\" /></samplerbank>", {u"col=\"0\"", u"col=\"2\""}},
        {u"<samplerbank><sample path=\"a\" slot=\"x\" /></samplerbank>", {u"slot=\"0\"", u"slot=\"1\""}},
        {u"<samplerbank><sample path=\"a\" /></samplerbank>", {u"slot=\"1\" col=\"1\"", u"slot=\"2\" col=\"2\""}},
        {u"<samplerbank><sample path=\"a\" col=\"1\" row=\"0\" /><sample path=\"b\" col=\"0\" row=\"0\" /></samplerbank>",
         {u"col=\"0\" row=\"1\"", u"col=\"1\" row=\"1\""}},
        {u"<samplerbank><sample path=\"a\" slot=\"999999999999\" col=\"0\" row=\"5\" /></samplerbank>",
         {u"slot=\"0\" col=\"0\" row=\"0\"", u"slot=\"1\" col=\"0\" row=\"1\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.bank));
        SamplerBankFile bank = sampler::ParseSamplerBankFile(c.bank);
        bank.Samples.push_back(Sample(u"", u"new1.wav"));
        bank.Samples.push_back(Sample(u"", u"new2.wav"));
        const std::u16string text = sampler::FormatSamplerBankFile(bank);
        for (std::size_t i = 0; i < 2; ++i) {
            const std::u16string line = u"<sample path=\"new" + core::NumberToText(static_cast<std::int64_t>(i + 1)) +
                                        u".wav\" " + c.placesAfterAddingTwo[i] + u" />";
            EXPECT_TRUE(core::Contains(text, line)) << core::ToUtf8(text);
        }
        // Placed once, the samples keep their places in any order.
        SamplerBankFile placed = sampler::ParseSamplerBankFile(text);
        std::reverse(placed.Samples.begin(), placed.Samples.end());
        const SamplerBankFile again = sampler::ParseSamplerBankFile(sampler::FormatSamplerBankFile(placed));
        ASSERT_EQ(again.Samples.size(), placed.Samples.size());
        for (std::size_t i = 0; i < again.Samples.size(); ++i) {
            EXPECT_EQ(again.Samples[i].OtherAttributes, placed.Samples[i].OtherAttributes) << i;
        }
    }
}

TEST(SamplerBankFile, EscapesWhatXmlReservesAndReadsItBack) {
    const std::u16string nasty = u"Q\"uote <tag> & &amp; 'x'";
    EXPECT_EQ(sampler::EscapeBankAttribute(nasty), u"Q&quot;uote &lt;tag&gt; &amp; &amp;amp; 'x'");
    SamplerBankFile bank;
    bank.Samples = {Sample(u"Fo&lder\\", u"a\"b<c>.wav", nasty, nasty, nasty)};
    const SamplerBankFile back = sampler::ParseSamplerBankFile(sampler::FormatSamplerBankFile(bank));
    ASSERT_EQ(back.Samples.size(), 1u);
    EXPECT_EQ(back.Samples[0], Placed(bank.Samples)[0]);

    // Decoding: the five entities and character references; anything else
    // that starts with "&" stays as it is.
    const struct {
        std::u16string_view in, out;
    } cases[] = {
        {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"}, {u"&#65;&#x42;&#X43;", u"ABC"}, {u"&#x1F600;", u"\U0001F600"},
        {u"Tom & Jerry", u"Tom & Jerry"},           {u"&bogus; &", u"&bogus; &"}, {u"&#0; &#xD800; &#x;", u"&#0; &#xD800; &#x;"},
        {u"&#9999999999;", u"&#9999999999;"},        {u"&amp;amp;", u"&amp;"},
    };
    for (const auto& c : cases) EXPECT_EQ(sampler::DecodeBankAttribute(c.in), c.out) << core::ToUtf8(c.in);
}

TEST(SamplerBankFile, ReadsEveryFixture) {
    struct Expected {
        std::u16string folder, name, group = {}, color = {}, size = {};
    };
    const struct {
        const char* fixture;
        bool locked, stemswap;
        std::vector<Expected> samples;
    } cases[] = {
        {"legacy_flags.xml", true, true,
         {{u"Drums\\", u"kick.vdjsample", u"A", u"#FF8000", u"12345"},
          {u"Drums\\", u"R&B snare.wav", u"Hits & Cuts", u"", u""},
          {u"D:\\Loops\\", u"break.wav", u"", u"", u"99"}}},
        // "/" becomes "\"; slot and col are kept as they stood; an empty
        // group stays empty.
        {"bank_folder.xml", false, false, {{u"", u"vocal.vdjsample"}, {u"Kits\\Drums\\", u"kick.wav"}}},
        {"unknown_parts.xml", false, true, {{u"", u"a.wav"}, {u"", u"b.wav"}}},
        {"lf_bom.xml", true, false, {{u"", u"one.wav"}, {u"", u"two.wav"}}},
        // Every sample element counts, also on the bank's line and together.
        {"one_line.xml", false, true, {{u"", u"x.wav"}, {u"", u"y.wav", u"G"}, {u"", u"z.wav"}}},
        {"quoting.xml", false, false,
         {{u"", u"single.wav", u"S"},
          {u"", u"bare.wav"},
          {u"", u"Tom & Jerry.wav", u"", u"AB&bogus;"},
          {u"..\\..\\", u"outside.wav"},
          {u"\\\\server\\share\\", u"loop.wav"}}},
        {"invalid_utf8.xml", false, false,
         {{u"", u"caf\xDCE9 \xDCFF.wav", std::u16string(u"a\0b", 3)}, {u"", std::u16string(u"\0.wav", 5)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const SamplerBankFile bank = ParseBytes(Fixture(c.fixture));
        EXPECT_EQ(bank.Locked, c.locked);
        EXPECT_EQ(bank.StemSwap, c.stemswap);
        ASSERT_EQ(bank.Samples.size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            EXPECT_EQ(bank.Samples[i].Folder, c.samples[i].folder) << i;
            EXPECT_EQ(bank.Samples[i].FileName, c.samples[i].name) << i;
            EXPECT_EQ(bank.Samples[i].Group, c.samples[i].group) << i;
            EXPECT_EQ(bank.Samples[i].Color, c.samples[i].color) << i;
            EXPECT_EQ(bank.Samples[i].FileSize, c.samples[i].size) << i;
        }
        // Written and read again, the bank is the same, and a second write
        // gives the same bytes.
        const std::string once = sampler::SamplerBankFileBytes(bank);
        const SamplerBankFile again = ParseBytes(once);
        EXPECT_EQ(again.Samples, Placed(bank.Samples));
        EXPECT_EQ(again.Locked, bank.Locked);
        EXPECT_EQ(again.StemSwap, bank.StemSwap);
        EXPECT_EQ(sampler::SamplerBankFileBytes(again), once);
    }
}

TEST(SamplerBankFile, KeepsWhatItDoesNotModel) {
    const SamplerBankFile bank = ParseBytes(Fixture("unknown_parts.xml"));
    EXPECT_EQ(bank.BankAttributes, (std::vector<std::u16string>{u"version=\"2\"", u"mode='pads'"}));
    EXPECT_EQ(bank.Samples[0].OtherAttributes,
              (std::vector<std::u16string>{u"slot=\"0\"", u"col=\"0\"", u"volume=\"0.8\"", u"loop='yes'"}));
    EXPECT_EQ(bank.Samples[1].OtherAttributes,
              (std::vector<std::u16string>{u"gain=\"-3\"", u"slot=\"1\"", u"col=\"1\""}));
    EXPECT_EQ(bank.Before, (std::vector<std::u16string>{u"<!-- made by hand -->"}));
    EXPECT_EQ(bank.Inside, (std::vector<std::u16string>{u"<options quantize=\"1/4\">", u"<pad id=\"3\" />", u"</options>"}));
    EXPECT_EQ(bank.After, (std::vector<std::u16string>{u"<!-- after -->"}));
    EXPECT_EQ(sampler::SamplerBankFileBytes(bank),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<!-- made by hand -->\r\n"
              "<samplerbank stemswap=\"yes\" version=\"2\" mode='pads'>\r\n"
              "\t<sample path=\"a.wav\" slot=\"0\" col=\"0\" volume=\"0.8\" loop='yes' />\r\n"
              "\t<sample path=\"b.wav\" gain=\"-3\" slot=\"1\" col=\"1\" />\r\n"
              "\t<options quantize=\"1/4\">\r\n\t<pad id=\"3\" />\r\n\t</options>\r\n"
              "</samplerbank>\r\n"
              "<!-- after -->\r\n");
    // A kept bank attribute ending in "/" does not close the bank element.
    for (std::u16string_view text : {u"<samplerbank a=b/ ><sample path=\"x\"/></samplerbank>",
                                     u"<samplerbank x='1' / ><sample path=\"x\"/></samplerbank>"}) {
        const SamplerBankFile odd = sampler::ParseSamplerBankFile(text);
        const SamplerBankFile back = sampler::ParseSamplerBankFile(sampler::FormatSamplerBankFile(odd));
        SamplerBankFile placed = odd;
        placed.Samples = Placed(odd.Samples);
        EXPECT_EQ(back, placed) << core::ToUtf8(text);
        EXPECT_EQ(back.Samples.size(), 1u);
    }
    // A sample inside a comment is no sample.
    EXPECT_TRUE(sampler::ParseSamplerBankFile(u"<samplerbank><!-- <sample path=\"x\"/> --></samplerbank>").Samples.empty());
}

TEST(SamplerBankFile, DamagedAttributesReadTheSameOnceWritten) {
    using namespace std::string_literals;
    // The writer drops a repeated path and puts its own attributes first, so
    // kept attributes that stood apart come side by side; a name with no
    // value and a value with no name after it must read as the written tag
    // will.
    const struct {
        std::string text;
        std::vector<std::u16string> kept;  // the sample's, or the bank's when it has no sample
    } cases[] = {
        {"<samplerbank><sample x path=\"a.wav\" =\"v\" /></samplerbank>", {u"x =\"v\""}},
        {"<samplerbank><sample path=\"a.wav\" x slot=\"0\" =\"v\" /></samplerbank>", {u"x", u"slot=\"0\"", u"=\"v\""}},
        {"<samplerbank x locked=\"yes\" ='v'></samplerbank>", {u"x ='v'"}},
        {"<samplerbank><sample x path=\"a.wav\" = \"v w\" /></samplerbank>", {u"x = \"v w\""}},
        {"<samplerbank><sample x path=\"a.wav\" = />", {u"x ="}},
        {"<samplerbank><sample x path=\"a.wav\" =\"cut", {u"x =\"cut\""}},
        {"<samplerbank><sample x path=\"a.wav\" =a col=\"0\" =b /></samplerbank>", {u"x =a", u"col=\"0\"", u"=b"}},
        {"<samplerbank><sample =\"v w\" y path=\"a.wav\" /></samplerbank>", {u"=\"v w\"", u"y"}},
        // A name of odd bytes, a repeated path and a damaged slot between it
        // and a nameless value.
        {"<samplerbank><sample path=\"one.wav\" /\x01\0\xD7\xFFsample path=\"two.wav\" slot=\"1<`\xF6ol\"=1\" />"s,
         {u"/\x01\0\xDCD7\xDCFFsample"s, u"slot=\"1<`\xDCF6ol\"", u"=1\""}},
        {"<samplerbank><sample path=\"a.wav\" Hits &amp; Cuts\" slot=\"1\" =\"x.wav\" s <sapmle /></samplerbank>",
         {u"Hits", u"&amp;", u"Cuts\"", u"slot=\"1\"", u"=\"x.wav\"", u"s", u"<sapmle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SamplerBankFile bank = ParseBytes(c.text);
        EXPECT_EQ(bank.Samples.empty() ? bank.BankAttributes : bank.Samples[0].OtherAttributes, c.kept);
        const std::string once = sampler::SamplerBankFileBytes(bank);
        const SamplerBankFile again = ParseBytes(once);
        EXPECT_EQ(again.Samples, Placed(bank.Samples)) << once;
        EXPECT_EQ(again.BankAttributes, bank.BankAttributes) << once;
        EXPECT_EQ(sampler::SamplerBankFileBytes(again), once);
    }
}

TEST(SamplerBankFile, ReadsLargeAndBrokenFilesWithoutHarm) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\bank.xml";
    // 10,000 samples: all read, in order.
    std::string many = "<samplerbank>\r\n";
    for (int i = 0; i < 10000; ++i) many += "\t<sample path=\"s" + std::to_string(i) + ".wav\" />\r\n";
    many += "</samplerbank>\r\n";
    folders.Write(path, many);
    std::optional<SamplerBankFile> bank = sampler::ReadSamplerBankFile(path);
    ASSERT_TRUE(bank);
    ASSERT_EQ(bank->Samples.size(), 10000u);
    EXPECT_EQ(bank->Samples[9999].FileName, u"s9999.wav");

    // Noise: read without a crash; over 16 MB not read at all.
    std::mt19937 random(7);
    std::string noise(17 * 1024 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    folders.Write(path, noise.substr(0, 4 * 1024 * 1024));
    EXPECT_TRUE(sampler::ReadSamplerBankFile(path));
    folders.Write(path, noise);
    EXPECT_FALSE(sampler::ReadSamplerBankFile(path));
    EXPECT_FALSE(sampler::ReadSamplerBankFile(folders.Documents() + u"\\missing.xml"));
    EXPECT_FALSE(sampler::ReadSamplerBankFile(folders.Documents()));

    // Cut short anywhere: still read, and what is read writes back stable.
    const std::string whole = Fixture("unknown_parts.xml");
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const SamplerBankFile part = ParseBytes(whole.substr(0, cut));
        const std::string once = sampler::SamplerBankFileBytes(part);
        EXPECT_EQ(ParseBytes(once).Samples, Placed(part.Samples)) << cut;
        EXPECT_EQ(sampler::SamplerBankFileBytes(ParseBytes(once)), once) << cut;
    }
}

TEST(SamplerBankFile, WritesOnlyWhenTheTextChanged) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\Drums.xml";
    const std::string fixture = Fixture("legacy_flags.xml");
    folders.Write(path, fixture);
    SamplerBankFile bank = *sampler::ReadSamplerBankFile(path);
    // Unchanged: not even rewritten (a held file would refuse a write).
    EXPECT_EQ(sampler::WriteSamplerBankFile(path, bank), sampler::BankWrite::Unchanged);
    EXPECT_EQ(folders.Read(path), fixture);
    bank.Locked = false;
    EXPECT_EQ(sampler::WriteSamplerBankFile(path, bank), sampler::BankWrite::Written);
    EXPECT_FALSE(core::Contains(core::FromUtf8(folders.Read(path)), u"locked"));
    // A file that cannot be written keeps the old one and says so.
    EXPECT_EQ(sampler::WriteSamplerBankFile(folders.Documents() + u"\\no folder\\x.xml", bank),
              sampler::BankWrite::Failed);
}

TEST(SamplerBankFile, NormalizesSamplePaths) {
    EXPECT_EQ(sampler::NormalizeSamplePath(u"Kits/Drums/kick.wav"), u"Kits\\Drums\\kick.wav");
    EXPECT_EQ(sampler::NormalizeSamplePath(u"C:\\a/b\\c"), u"C:\\a\\b\\c");
    std::u16string folder, name;
    sampler::SplitSamplePath(u"Kits\\Drums\\kick.wav", folder, name);
    EXPECT_EQ(folder, u"Kits\\Drums\\");
    EXPECT_EQ(name, u"kick.wav");
    sampler::SplitSamplePath(u"kick.wav", folder, name);
    EXPECT_EQ(folder, u"");
    EXPECT_EQ(name, u"kick.wav");
}

}  // namespace
