#include "sampler/sample_header.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/code_signature.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace {

using sampler::SampleHeaderChanges;
using sampler::SampleHeaderChoices;
using sampler::VDJSampleHeader;

// A sample file's first bytes as VirtualDJ lays them out, with a header that
// holds every field (its declared length is the whole of the bytes) and no
// stored text; every byte that no field uses holds a value of its own, so a
// write that strays shows.
std::string Header(int version, float secondsPerBeat = 0.5f, int playMode = 0, int key = 0, int keyMatch = 0,
                   int tempoSync = 0, int stems = 0, std::size_t size = sampler::kSampleHeaderBytes) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0xA0 + i % 37);
    bytes[0] = 'V';
    bytes[1] = 'D';
    bytes[2] = 'J';
    bytes[4] = static_cast<char>(version & 0xFF);
    bytes[5] = static_cast<char>((version >> 8) & 0xFF);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        if (at + 4 > size) return;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    put32(8, static_cast<std::uint32_t>(size));
    put32(92, 0);
    put32(96, 0);
    bytes[24] = static_cast<char>(playMode);
    bytes[28] = static_cast<char>(tempoSync);
    std::uint32_t bits;
    std::memcpy(&bits, &secondsPerBeat, 4);
    put32(32, bits);
    if (size > 112) bytes[112] = static_cast<char>(key);
    if (size > 116) bytes[116] = static_cast<char>(keyMatch);
    if (size > 120) bytes[120] = static_cast<char>(stems);
    return bytes;
}

std::optional<VDJSampleHeader> Parse(const std::string& bytes) {
    return sampler::ParseSampleHeader(bytes, static_cast<std::int64_t>(bytes.size()));
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(SampleHeader, ParsesOnlyHeadersOfVersion800AndUpWithATrustedLayout) {
    struct Case {
        std::string bytes;
        std::int64_t fileSize;
        bool taken;
    };
    std::string notVdj = Header(852);
    notVdj[2] = 'X';
    // The declared length and the stored text must lie within the file and
    // after the fixed part.
    auto layout = [](std::uint32_t length, std::uint32_t textStart, std::uint32_t textLength) {
        std::string bytes = Header(852);
        Put32(bytes, 8, length);
        Put32(bytes, 92, textStart);
        Put32(bytes, 96, textLength);
        return bytes;
    };
    const Case cases[] = {
        {Header(852, 0.5f, 0, 0, 0, 0, 0, 100), 100, true},  // just the fixed part
        {Header(852, 0.5f, 0, 0, 0, 0, 0, 99), 99, false},
        {Header(852), 121, true},
        {notVdj, 121, false},
        {Header(799), 121, false},
        {Header(800), 121, true},
        {Header(-5), 121, false},  // the version is signed
        {Header(0x7FFF), 121, true},
        {"", 0, false},
        {layout(99, 0, 0), 121, false},
        {layout(122, 0, 0), 121, false},
        {layout(122, 0, 0), 5000, true},   // the file goes on after the bytes read
        {layout(0xFFFFFFFF, 0, 0), 5000, false},
        {layout(112, 112, 38), 150, true},
        {layout(112, 112, 39), 150, false},  // the text would end beyond the file
        {layout(121, 99, 3), 150, false},    // the text would begin inside the fixed part
        {layout(121, 0xFFFFFFFF, 2), 150, false},
        {layout(121, 0xFFFFFFFF, 0), 150, true},  // no text: its start means nothing
        {Header(852), 120, false},                // a file shorter than the bytes read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sampler::ParseSampleHeader(c.bytes, c.fileSize).has_value(), c.taken)
            << c.bytes.size() << " in " << c.fileSize;
    }

    const auto header = Parse(Header(851, 0.25f, 1, 24, -3, 3, -1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Version, 851);
    EXPECT_EQ(header->PlayMode, 1);
    EXPECT_EQ(header->Key, 24);
    EXPECT_EQ(header->KeyMatchMode, -3);
    EXPECT_EQ(header->TempoSyncMode, 3);
    EXPECT_EQ(header->Stems, -1);
    EXPECT_EQ(header->SecondsPerBeat, 0.25f);
    EXPECT_TRUE(header->HasKey && header->HasKeyMatchMode && header->HasStems);
}

TEST(SampleHeader, AFieldExistsOnlyInsideTheHeaderAndOutsideItsStoredText) {
    struct Case {
        int version;
        std::uint32_t length, textStart, textLength;
        bool key, keyMatch, stems;
    } cases[] = {
        {852, 121, 0, 0, true, true, true},
        {849, 121, 0, 0, true, true, false},   // no stems before 850
        {800, 112, 0, 0, false, false, false}, // the media begins at 112
        {850, 113, 0, 0, true, false, false},
        {850, 117, 0, 0, true, true, false},
        {850, 123, 120, 3, true, true, false}, // a name at 120
        {800, 150, 112, 38, false, false, false},  // a path from 112
        {802, 112, 112, 38, false, false, false},  // the declared length points at the path
        {852, 121, 116, 1, true, false, true},
    };
    for (const Case& c : cases) {
        std::string bytes = Header(c.version, 0.5f, 0, 0, 0, 0, 0, 150);
        Put32(bytes, 8, c.length);
        Put32(bytes, 92, c.textStart);
        Put32(bytes, 96, c.textLength);
        const auto header = sampler::ParseSampleHeader(std::string_view(bytes).substr(0, sampler::kSampleHeaderBytes), 150);
        ASSERT_TRUE(header) << c.length;
        EXPECT_EQ(header->HasKey, c.key) << c.length << " " << c.textStart;
        EXPECT_EQ(header->HasKeyMatchMode, c.keyMatch) << c.length << " " << c.textStart;
        EXPECT_EQ(header->HasStems, c.stems) << c.length << " " << c.textStart;
    }
}

TEST(SampleHeader, TempoTextAndTypedTempo) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Shown {
        float secondsPerBeat;
        const char16_t* text;
    };
    const Shown shown[] = {
        {0.5f, u"120.00"}, {1.5f, u"40.00"},     {0.25f, u"240.00"},  {0.2f, u"Not Set"}, {2.0f, u"Not Set"},
        {0.0f, u"Not Set"}, {-0.5f, u"Not Set"}, {nan, u"Not Set"},   {inf, u"Not Set"},  {-inf, u"Not Set"},
        {0.6f, u"100.00"},
    };
    for (const Shown& s : shown) EXPECT_EQ(sampler::SampleTempoText(s.secondsPerBeat), s.text) << s.secondsPerBeat;
    EXPECT_EQ(sampler::FormatSampleBpm(0.5f), u"120.00");
    EXPECT_EQ(sampler::FormatSampleBpm(0.01f), u"6,000.00");

    struct Typed {
        const char16_t* text;
        std::optional<float> stored;
    };
    const Typed typed[] = {
        {u"120", 0.5f},     {u"120.00", 0.5f},   {u"120 bpm", 0.5f}, {u" +120", 0.5f}, {u"40", std::nullopt},
        {u"240", std::nullopt}, {u"40.01", 60.0 / 40.01}, {u"239.99", 60.0 / 239.99}, {u"", std::nullopt},
        {u"fast", std::nullopt}, {u"nan", std::nullopt}, {u"1,200.00", std::nullopt}, {u"-120", std::nullopt},
        {u"1e2", std::nullopt},
    };
    for (const Typed& t : typed) {
        const auto got = sampler::TypedSampleTempo(t.text);
        ASSERT_EQ(got.has_value(), t.stored.has_value()) << std::string(t.text, t.text + std::char_traits<char16_t>::length(t.text));
        if (got) {
            EXPECT_FLOAT_EQ(*got, *t.stored);
        }
    }
}

TEST(SampleHeader, ShownChoicesByVersionAndStoredValue) {
    auto shown = [](const std::string& bytes) { return sampler::ShownSampleHeaderChoices(*Parse(bytes)); };
    struct Case {
        std::string bytes;
        int playMode, key, keyMatch, tempoSync, stems;
    };
    const Case cases[] = {
        // version, beat, play, key, key-match, sync, stems
        {Header(852, 0.5f, 0, 5, 1, 2, 0), 0, 5, 1, 2, 0x3E},       // stored 0: all five stems
        {Header(852, 0.5f, 1, 25, 7, 3, 62), 1, 0, 0, 3, 0x3E},     // key 25, key-match 7
        {Header(852, 0.5f, 5, 0, 3, 4, 63), -1, 0, 3, -1, 0x3E},    // play 5, sync 4: no selection
        {Header(850, 0.5f, -1, -1, 3, -1, 0x12), -1, 0, -1, -1, 0x12},  // key-match 3 is not offered before 851
        {Header(851, 0.5f, 0, 24, 3, 0, -1), 0, 24, 3, 0, 0x3E},    // a negative stems byte is tested bit by bit
        {Header(851, 0.5f, 0, 1, -2, 0, -64), 0, 1, 0, 0, 0},
        {Header(849, 0.5f, 0, 1, 2, 0, 0x12), 0, 1, 2, 0, 0},       // no stems before 850
    };
    for (const Case& c : cases) {
        const SampleHeaderChoices s = shown(c.bytes);
        EXPECT_EQ(s.PlayMode, c.playMode);
        EXPECT_EQ(s.Key, c.key);
        EXPECT_EQ(s.KeyMatchMode, c.keyMatch);
        EXPECT_EQ(s.TempoSyncMode, c.tempoSync);
        EXPECT_EQ(s.StemTicks, c.stems);
    }
    EXPECT_EQ(sampler::KeyMatchChoiceCount(850), 3);
    EXPECT_EQ(sampler::KeyMatchChoiceCount(851), 4);
}

TEST(SampleHeader, LeavingWritesOnlyWhatTheUserChanged) {
    const VDJSampleHeader stored = *Parse(Header(852, 0.5f, 5, 25, 7, 9, 0));
    const SampleHeaderChoices shown = sampler::ShownSampleHeaderChoices(stored);

    // Untouched: drop-downs without a selection, all five stems shown over a
    // stored 0, the key at "Not Set" over a stored 25 and the key-match mode
    // shown as "Do Not Match Key" over a stored 7 write nothing.
    EXPECT_EQ(shown.KeyMatchMode, 0);
    EXPECT_FALSE(sampler::SampleHeaderChangesOnLeaving(stored, shown, shown).Any());

    SampleHeaderChoices now = shown;
    now.PlayMode = 1;
    now.Key = 3;
    now.Tempo = u"128";
    now.TempoSyncMode = 2;
    now.StemTicks = 0x3E & ~0x02;  // vocal unticked
    SampleHeaderChanges changed = sampler::SampleHeaderChangesOnLeaving(stored, shown, now);
    EXPECT_EQ(changed.PlayMode, std::optional<std::int8_t>(1));
    EXPECT_EQ(changed.Key, std::optional<std::int8_t>(3));
    EXPECT_EQ(changed.TempoSyncMode, std::optional<std::int8_t>(2));
    EXPECT_EQ(changed.Stems, std::optional<std::int8_t>(0x3C));
    EXPECT_FALSE(changed.KeyMatchMode);
    ASSERT_TRUE(changed.SecondsPerBeat);
    EXPECT_FLOAT_EQ(*changed.SecondsPerBeat, 60.0f / 128.0f);
    // Choosing "Do Not Match Key" anew over the stored 7 is no change either;
    // another choice is.
    now.KeyMatchMode = 2;
    EXPECT_EQ(sampler::SampleHeaderChangesOnLeaving(stored, shown, now).KeyMatchMode, std::optional<std::int8_t>(2));

    // A typed tempo outside the strict bounds changes nothing; a key chosen
    // back to "Not Set" over a set key is written.
    const VDJSampleHeader keyed = *Parse(Header(849, 1.5f, 0, 4, 0, 0, 0x12));
    SampleHeaderChoices keyedNow = sampler::ShownSampleHeaderChoices(keyed);
    EXPECT_EQ(keyedNow.Tempo, u"40.00");
    keyedNow.Tempo = u"40";
    keyedNow.Key = 0;
    keyedNow.StemTicks = 0x3E;  // no stems before 850
    const SampleHeaderChanges keyChange =
        sampler::SampleHeaderChangesOnLeaving(keyed, sampler::ShownSampleHeaderChoices(keyed), keyedNow);
    EXPECT_FALSE(keyChange.SecondsPerBeat || keyChange.Stems);
    EXPECT_EQ(keyChange.Key, std::optional<std::int8_t>(0));

    // Fields the header does not hold are never changed, whatever the
    // controls say.
    std::string shortBytes = Header(852, 0.5f, 0, 0, 0, 0, 0, 112);
    const VDJSampleHeader shortHeader = *Parse(shortBytes);
    const SampleHeaderChoices shortShown = sampler::ShownSampleHeaderChoices(shortHeader);
    EXPECT_EQ(shortShown.Key, 0);
    EXPECT_EQ(shortShown.KeyMatchMode, 0);
    EXPECT_EQ(shortShown.StemTicks, 0);
    SampleHeaderChoices forced = shortShown;
    forced.Key = 7;
    forced.KeyMatchMode = 2;
    forced.StemTicks = 0x02;
    EXPECT_FALSE(sampler::SampleHeaderChangesOnLeaving(shortHeader, shortShown, forced).Any());
}

TEST(SampleHeader, PatchKeepsTheLengthAndEveryOtherByte) {
    for (int version : {849, 850, 851, 852}) {
        const std::string before = Header(version, 0.5f, 0, 1, 0, 0, 0, 200);
        const VDJSampleHeader header = *Parse(before);
        std::string after = before;
        SampleHeaderChanges changes;
        changes.PlayMode = 1;
        changes.Key = 24;
        changes.KeyMatchMode = 2;
        changes.TempoSyncMode = 3;
        changes.SecondsPerBeat = 0.5f;
        changes.Stems = 0x3C;
        sampler::PatchSampleHeader(after, changes, header);
        ASSERT_EQ(after.size(), before.size());
        const auto read = Parse(after);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->PlayMode, 1);
        EXPECT_EQ(read->Key, 24);
        EXPECT_EQ(read->KeyMatchMode, 2);
        EXPECT_EQ(read->TempoSyncMode, 3);
        EXPECT_EQ(read->SecondsPerBeat, 0.5f);
        EXPECT_EQ(read->Stems, version >= 850 ? 0x3C : 0);
        const auto spans = sampler::ChangedSampleBytes(changes, header);
        for (std::size_t i = 0; i < before.size(); ++i) {
            bool changed = false;
            for (const auto& span : spans) changed = changed || (i >= span.Offset && i < span.Offset + span.Width);
            if (!changed) {
                EXPECT_EQ(after[i], before[i]) << "byte " << i << " version " << version;
            }
        }
        if (version >= 852) {
            EXPECT_EQ(static_cast<unsigned char>(after[84]), 0x80);
        }
    }
    // Nothing to change: nothing changes, byte 84 included.
    std::string same = Header(852);
    sampler::PatchSampleHeader(same, {}, *Parse(same));
    EXPECT_EQ(same, Header(852));
}

// A sample of `size` bytes (a header of 121 bytes, cut short when `size` is
// smaller) whose body differs all along its length.
std::string SampleFile(std::size_t size) {
    std::string bytes = Header(852, 0.5f, 0, 1, 0, 0, 0);
    bytes.resize(size);
    for (std::size_t i = sampler::kSampleHeaderBytes; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 1000);
    return bytes;
}

TEST(SampleHeader, SaveReplacesTheFileAndAnyFailedStepLeavesItIntact) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\Sampler\\Drums";
    const std::u16string path = folder + u"\\kick.vdjsample";
    const std::string original = SampleFile(3 * 1024 * 1024 + 5);
    folders.Write(path, original);

    // Holds the file and patches the changes into its header; the bytes
    // changed.
    auto patch = [&](platform::ExclusiveFile& held, std::string& header, const SampleHeaderChanges& changes) {
        std::vector<sampler::SampleByteSpan> changed;
        EXPECT_TRUE(held.Open(path));
        const auto read = sampler::ReadHeldSampleHeader(held, header);
        EXPECT_TRUE(read);
        if (!read) return changed;
        sampler::PatchSampleHeader(header, changes, *read);
        return sampler::ChangedSampleBytes(changes, *read);
    };
    SampleHeaderChanges key;
    key.Key = 7;

    using Step = sampler::SampleSaveStep;
    for (Step step : {Step::CreateCopy, Step::CopyBytes, Step::Flush, Step::ReadBack, Step::Replace, Step::None}) {
        platform::ExclusiveFile held;
        std::string header;
        const auto changed = patch(held, header, key);
        // Held: nobody else opens it meanwhile.
        platform::ExclusiveFile other;
        EXPECT_FALSE(other.Open(path));
        const bool saved = sampler::SaveSampleHeader(path, held, header, changed, step);
        EXPECT_EQ(saved, step == Step::None);
        EXPECT_FALSE(held.IsOpen());
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folders.Native(folder))) {
            names.push_back(e.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"kick.vdjsample"});
        const std::string now = folders.Read(path);
        ASSERT_EQ(now.size(), original.size());
        if (step != Step::None) {
            EXPECT_EQ(now, original) << static_cast<int>(step);
        } else {
            std::string expected = original;
            expected[112] = 7;
            expected[84] = static_cast<char>(0x80);
            EXPECT_EQ(now, expected);
        }
    }

    // A patch that strays outside the fields it was told of fails the read
    // back, and the file stays as it was.
    const std::string saved = folders.Read(path);
    platform::ExclusiveFile held;
    std::string header;
    SampleHeaderChanges play;
    play.PlayMode = 1;
    const auto changed = patch(held, header, play);
    header[50] = static_cast<char>(header[50] + 1);
    EXPECT_FALSE(sampler::SaveSampleHeader(path, held, header, changed));
    EXPECT_EQ(folders.Read(path), saved);
}

TEST(SampleHeader, HeldElsewhereShortOrReadOnlyFilesAreNotOpened) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\kick.vdjsample";
    folders.Write(path, SampleFile(500));
    {
        platform::HeldFile elsewhere = platform::HoldFile(path);
        ASSERT_TRUE(elsewhere.IsHeld());
        platform::ExclusiveFile held;
        EXPECT_FALSE(held.Open(path));
    }
    folders.Write(path, SampleFile(120));
    platform::ExclusiveFile held;
    ASSERT_TRUE(held.Open(path));
    std::string header;
    EXPECT_FALSE(sampler::ReadHeldSampleHeader(held, header));
    held.Release();
    EXPECT_FALSE(held.Open(folders.Documents() + u"\\missing.vdjsample"));
    EXPECT_FALSE(held.Open(folders.Documents()));

#ifndef _WIN32
    // The stand-in's read-only file (Wine keeps no read-only mark set this way).
    folders.Write(path, SampleFile(500));
    std::filesystem::permissions(folders.Native(path), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(held.Open(path));
    std::filesystem::permissions(folders.Native(path), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
#endif
}

}  // namespace
