// The streaming pass over one song database: which songs go, that everything
// kept stays byte for byte, and that a file is only ever replaced whole.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "broadcast/database_generator.h"
#include "broadcast/database_pass.h"
#include "core/text.h"
#include "embedded/Fixtures_broadcast.h"
#include "platform/path_probe.h"
#include "support/test_env.h"

namespace {

using broadcast::PassOutcome;
using platform::PathProbe;

constexpr std::uint32_t kDrivesCDE = (1u << 2) | (1u << 3) | (1u << 4);

// A probe that says "not found" for the listed paths and "found" otherwise,
// and remembers what it was asked.
struct ScriptedProbe {
    std::set<std::u16string> gone;
    std::set<std::u16string> unknown;
    std::vector<std::u16string> asked;
    broadcast::SongProbe Make(char16_t databaseDrive = 0, std::uint32_t drives = kDrivesCDE) {
        broadcast::SongProbe probe;
        probe.presentDrives = drives;
        probe.databaseDrive = databaseDrive;
        probe.probe = [this](std::u16string_view path) {
            asked.emplace_back(path);
            if (unknown.count(std::u16string(path))) return PathProbe::Unknown;
            return gone.count(std::u16string(path)) ? PathProbe::NotFound : PathProbe::Found;
        };
        return probe;
    }
};

// Runs the first reading over bytes in memory and applies the ranges, as
// the second reading does; nullopt when the bytes are not a database.
std::optional<std::string> CleanInMemory(const std::string& bytes, const broadcast::SongProbe& probe,
                                         std::size_t pieceLimit = 7) {
    std::size_t at = 0;
    auto read = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, pieceLimit, bytes.size() - at});
        bytes.copy(buffer, n, at);
        at += n;
        return n;
    };
    std::vector<broadcast::ByteRange> ranges;
    bool cancelled = false;
    std::string error;
    if (!broadcast::FindSongsToRemove(read, probe, {}, ranges, cancelled, error)) return std::nullopt;
    std::string out;
    std::uint64_t from = 0;
    for (const auto& range : ranges) {
        out += bytes.substr(from, range.begin - from);
        from = range.end;
    }
    return out + bytes.substr(from);
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VirtualDJ_Database Version=\"8\">\r\n";
const std::string kTail = "</VirtualDJ_Database>\r\n";
std::string Db(const std::string& body) { return kHead + body + kTail; }

TEST(DatabasePass, RemovesOnlySongsSurelyGone) {
    ScriptedProbe p;
    p.gone = {u"C:\\gone.mp3", u"C:\\folder\\gone2.mp3", u"E:\\Music\\a.mp3"};
    p.unknown = {u"C:\\denied.mp3"};
    const struct {
        const char* name;
        std::string body;
        std::string expected;  // body after the pass
    } cases[] = {
        {"one removed with its indent", " <Song FilePath=\"C:\\gone.mp3\">\r\n  <Tags/>\r\n </Song>\r\n <Song FilePath=\"C:\\here.mp3\"/>\r\n",
         " <Song FilePath=\"C:\\here.mp3\"/>\r\n"},
        {"tabs and an empty element", "\t \t<Song FilePath=\"C:\\folder\\gone2.mp3\"/>\r\n", ""},
        {"kept: no path, empty, bare drive, relative, share, online, absent drive, unknown",
         " <Song/>\r\n <Song FilePath=\"\"/>\r\n <Song FilePath=\"C:\"/>\r\n <Song FilePath=\"gone.mp3\"/>\r\n"
         " <Song FilePath=\"\\\\server\\share\\gone.mp3\"/>\r\n <Song FilePath=\"netsearch://gone\"/>\r\n"
         " <Song FilePath=\"Q:\\gone.mp3\"/>\r\n <Song FilePath=\"C:\\denied.mp3\"/>\r\n <Song FilePath=\"C:/denied.mp3\"/>\r\n"
         " <Song FilePath=\"//server/share/gone.mp3\"/>\r\n",
         " <Song/>\r\n <Song FilePath=\"\"/>\r\n <Song FilePath=\"C:\"/>\r\n <Song FilePath=\"gone.mp3\"/>\r\n"
         " <Song FilePath=\"\\\\server\\share\\gone.mp3\"/>\r\n <Song FilePath=\"netsearch://gone\"/>\r\n"
         " <Song FilePath=\"Q:\\gone.mp3\"/>\r\n <Song FilePath=\"C:\\denied.mp3\"/>\r\n <Song FilePath=\"C:/denied.mp3\"/>\r\n"
         " <Song FilePath=\"//server/share/gone.mp3\"/>\r\n"},
        {"forward and mixed separators", " <Song FilePath=\"C:/gone.mp3\"/>\r\n <Song FilePath=\"C:/folder\\gone2.mp3\"/>\r\n",
         ""},
        {"comments and CDATA between songs stay",
         " <!-- <Song FilePath=\"C:\\gone.mp3\"/> --><Song FilePath=\"C:\\gone.mp3\"/>\r\n <![CDATA[x]]> <Song FilePath=\"C:\\gone.mp3\"/>\r\n",
         " <!-- <Song FilePath=\"C:\\gone.mp3\"/> -->\r\n <![CDATA[x]]>\r\n"},
        {"a blank written as a reference stays", "&#32;<Song FilePath=\"C:\\gone.mp3\"/>\r\n", "&#32;\r\n"},
        {"an entity in the path is read decoded", " <Song FilePath=\"C:&#92;gone.mp3\"/>\r\n", ""},
        {"a song inside a song is not a song", " <Song FilePath=\"C:\\here.mp3\"><Song FilePath=\"C:\\gone.mp3\"/></Song>\r\n",
         " <Song FilePath=\"C:\\here.mp3\"><Song FilePath=\"C:\\gone.mp3\"/></Song>\r\n"},
        {"any element name", " <Track FilePath=\"C:\\gone.mp3\">x</Track><Song FilePath=\"C:\\here.mp3\"/>\r\n",
         "<Song FilePath=\"C:\\here.mp3\"/>\r\n"},
        {"lower-case drive letter", " <Song FilePath=\"c:\\gone.mp3\"/>\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(1 << 20)}) {
            const auto out = CleanInMemory(Db(c.body), p.Make(), piece);
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(*out, Db(c.expected)) << "pieces of " << piece;
        }
    }
}

TEST(DatabasePass, ASongOnLinesOfItsOwnGoesWithItsWholeLines) {
    ScriptedProbe p;
    p.gone = {u"C:\\gone.mp3", u"C:\\gone2.mp3"};
    const std::string gone = "<Song FilePath=\"C:\\gone.mp3\"/>";
    const std::string gone2 = "<Song FilePath=\"C:\\gone2.mp3\"><Tags/></Song>";
    const std::string here = "<Song FilePath=\"C:\\here.mp3\"/>";
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"CR LF, a song over several lines",
         kHead + " <Song FilePath=\"C:\\gone.mp3\">\r\n  <Tags/>\r\n </Song>\r\n " + here + "\r\n" + kTail,
         kHead + " " + here + "\r\n" + kTail},
        {"LF alone", "<VirtualDJ_Database>\n " + gone + "\n " + here + "\n</VirtualDJ_Database>\n",
         "<VirtualDJ_Database>\n " + here + "\n</VirtualDJ_Database>\n"},
        {"CR alone", "<VirtualDJ_Database>\r " + gone + "\r " + here + "\r</VirtualDJ_Database>",
         "<VirtualDJ_Database>\r " + here + "\r</VirtualDJ_Database>"},
        {"blanks after the song", kHead + "\t" + gone + " \t \r\n" + kTail, kHead + kTail},
        {"the last song before the root's end", kHead + " " + here + "\r\n " + gone2 + "\r\n" + kTail,
         kHead + " " + here + "\r\n" + kTail},
        {"two removed songs on one line", kHead + " " + gone + " " + gone2 + "\r\n " + here + "\r\n" + kTail,
         kHead + " " + here + "\r\n" + kTail},
        {"removed songs on consecutive lines", kHead + " " + gone + "\r\n " + gone2 + "\r\n" + kTail,
         kHead + kTail},
        {"a kept song after it keeps the line", kHead + " " + gone + " " + here + "\r\n" + kTail,
         kHead + " " + here + "\r\n" + kTail},
        {"a kept song before it keeps the line", kHead + " " + here + " " + gone + "\r\n" + kTail,
         kHead + " " + here + "\r\n" + kTail},
        {"a comment after it keeps the line", kHead + " " + gone + "<!-- c -->\r\n" + kTail,
         kHead + "<!-- c -->\r\n" + kTail},
        {"right after the root's start tag", "<VirtualDJ_Database>" + gone + "\r\n " + here + "\r\n</VirtualDJ_Database>",
         "<VirtualDJ_Database>\r\n " + here + "\r\n</VirtualDJ_Database>"},
        {"right before the root's end tag", kHead + " " + gone + "</VirtualDJ_Database>\r\n",
         kHead + "</VirtualDJ_Database>\r\n"},
        {"a line break written as a reference is not one", kHead + " " + gone + "&#10;\r\n" + kTail,
         kHead + "&#10;\r\n" + kTail},
        {"an empty line after it stays", kHead + " " + gone + "\r\n\r\n " + here + "\r\n" + kTail,
         kHead + "\r\n " + here + "\r\n" + kTail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(1 << 20)}) {
            EXPECT_EQ(CleanInMemory(c.bytes, p.Make(), piece), c.expected) << "pieces of " << piece;
        }
    }
}

TEST(DatabasePass, UnreadableInputChangesNothing) {
    ScriptedProbe p;
    p.gone = {u"C:\\gone.mp3"};
    const std::string song = " <Song FilePath=\"C:\\gone.mp3\"/>\r\n";
    const std::string whole = Db(song);
    std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "this is not a database"},
        {"root in another case", "<virtualdj_database>" + song + "</virtualdj_database>"},
        {"a document type", "<!DOCTYPE VirtualDJ_Database [<!ENTITY a \"b\">]>\r\n<VirtualDJ_Database>" + song +
                                "</VirtualDJ_Database>"},
        {"invalid UTF-8", Db(" <Song FilePath=\"C:\\gone\xC3\x28.mp3\"/>\r\n")},
        {"UTF-16", std::string("\xFF\xFE<\0V\0", 6)},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><VirtualDJ_Database><Song FilePath=\"C:\\caf\xE9.mp3\"/></VirtualDJ_Database>"},
    };
    for (std::size_t cut : {std::size_t(1), whole.size() / 3, whole.size() / 2, whole.size() - 3}) {
        cases.emplace_back("cut", whole.substr(0, cut));
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CleanInMemory(bytes, p.Make()).has_value());
    }
    // A byte-order mark is taken, and kept.
    EXPECT_EQ(CleanInMemory("\xEF\xBB\xBF" + whole, p.Make()), "\xEF\xBB\xBF" + Db(""));
}

TEST(DatabasePass, DriveDatabasesProbeTheirOwnLetter) {
    ScriptedProbe p;
    p.gone = {u"E:\\Music\\a.mp3"};
    const std::string body = " <Song FilePath=\"D:\\Music\\a.mp3\"/>\r\n <Song FilePath=\"E:\\Music\\b.mp3\"/>\r\n";
    EXPECT_EQ(CleanInMemory(Db(body), p.Make(u'E')), Db(" <Song FilePath=\"E:\\Music\\b.mp3\"/>\r\n"));
    EXPECT_EQ(p.asked, (std::vector<std::u16string>{u"E:\\Music\\a.mp3", u"E:\\Music\\b.mp3"}));
    // Only the letter changes: a "D:" further on in the path stays.
    p.asked.clear();
    CleanInMemory(Db(" <Song FilePath=\"D:\\D:\\a.mp3\"/>\r\n"), p.Make(u'E'));
    EXPECT_EQ(p.asked, (std::vector<std::u16string>{u"E:\\D:\\a.mp3"}));
    // The documents database probes paths as stored; an absent drive is never probed.
    p.asked.clear();
    CleanInMemory(Db(body), p.Make(0, 1u << 4));
    EXPECT_EQ(p.asked, (std::vector<std::u16string>{u"E:\\Music\\b.mp3"}));
}

TEST(DatabasePass, LongInputsStreamThrough) {
    ScriptedProbe p;
    const std::u16string longPath = u"C:\\" + std::u16string(32767 - 3, u'x');
    p.gone = {longPath};
    // 100 MB of blanks before a removed song, a 10 MB comment, a 32,767-character path.
    const std::uint64_t blanks = 100ull << 20;
    const std::string before = kHead + " <!--" + std::string(10 << 20, 'c') + "-->\r\n";
    const std::string song = "<Song FilePath=\"" + core::ToUtf8(longPath) + "\"/>\r\n";
    const std::uint64_t total = before.size() + blanks + song.size() + kTail.size();
    std::uint64_t at = 0;
    auto read = [&](char* buffer, std::size_t size) {
        std::size_t n = 0;
        while (n < size && at < total) {
            char c;
            if (at < before.size()) c = before[at];
            else if (at < before.size() + blanks) c = ' ';
            else if (at < before.size() + blanks + song.size()) c = song[at - before.size() - blanks];
            else c = kTail[at - before.size() - blanks - song.size()];
            buffer[n++] = c;
            ++at;
        }
        return n;
    };
    std::vector<broadcast::ByteRange> ranges;
    bool cancelled = false;
    std::string error;
    ASSERT_TRUE(broadcast::FindSongsToRemove(read, p.Make(), {}, ranges, cancelled, error)) << error;
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].begin, before.size());
    EXPECT_EQ(ranges[0].end, before.size() + blanks + song.size());
    EXPECT_EQ(p.asked, std::vector<std::u16string>{longPath});
}

TEST(DatabasePass, CancelStopsRemovingAfterTheCurrentSong) {
    std::atomic<bool> cancel{false};
    ScriptedProbe p;
    p.gone = {u"C:\\1.mp3", u"C:\\2.mp3", u"C:\\3.mp3"};
    broadcast::SongProbe probe = p.Make();
    auto inner = probe.probe;
    probe.probe = [&](std::u16string_view path) {
        cancel = true;  // the user cancels while the first song is probed
        return inner(path);
    };
    const std::string body = " <Song FilePath=\"C:\\1.mp3\"/>\r\n <Song FilePath=\"C:\\2.mp3\"/>\r\n <Song FilePath=\"C:\\3.mp3\"/>\r\n";
    const std::string bytes = Db(body);
    std::size_t at = 0;
    auto read = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size() - at);
        bytes.copy(buffer, n, at);
        at += n;
        return n;
    };
    std::vector<broadcast::ByteRange> ranges;
    bool cancelled = false;
    std::string error;
    broadcast::PassShared shared;
    shared.cancelled = &cancel;
    ASSERT_TRUE(broadcast::FindSongsToRemove(read, probe, shared, ranges, cancelled, error));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ranges.size(), 1u);
    EXPECT_EQ(p.asked.size(), 1u);
}

class DatabaseFile : public ::testing::Test {
protected:
    testsupport::TestFolders folders;
    std::u16string path = folders.Documents() + u"\\VirtualDJ\\database.xml";
    std::filesystem::file_time_type Time() { return std::filesystem::last_write_time(folders.Native(path)); }
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folders.Native(path).parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(DatabaseFile, ACleanedDatabaseIsTheOldOneMinusItsRemovedSongs) {
    databasegen::Options options;
    options.songs = 600;
    options.missingShare = "\\\\nas\\gone";
    options.shareEvery = 50;
    const databasegen::Database db = databasegen::Generate(options);
    folders.Write(path, db.bytes);
    ScriptedProbe p;
    for (const auto& missing : db.missing) p.gone.insert(core::FromUtf8(missing));
    std::atomic<std::uint64_t> bytesRead{0};
    broadcast::PassShared shared;
    shared.bytesRead = &bytesRead;
    const broadcast::PassResult result = broadcast::CleanDatabaseFile(path, p.Make(), shared, [] { return true; });
    EXPECT_EQ(result.outcome, PassOutcome::Cleaned);
    EXPECT_EQ(result.removed, db.missing.size());
    EXPECT_EQ(bytesRead.load(), db.bytes.size());
    std::string expected = db.bytes;
    for (const auto& missing : db.missing) {
        const std::size_t begin = expected.find(" <Song FilePath=\"" + databasegen::Escaped(missing) + "\"");
        ASSERT_NE(begin, std::string::npos);
        const std::size_t end = expected.find("</Song>\r\n", begin) + 9;
        expected.erase(begin, end - begin);
    }
    EXPECT_EQ(folders.Read(path), expected);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"database.xml"});
    // A second pass finds nothing more and leaves bytes and time alone.
    const auto time = Time();
    EXPECT_EQ(broadcast::CleanDatabaseFile(path, p.Make(), {}, [] { return true; }).outcome, PassOutcome::NothingRemoved);
    EXPECT_EQ(Time(), time);
    EXPECT_EQ(folders.Read(path), expected);
}

#ifndef _WIN32
// A database of a recent VirtualDJ: paths with "/" (and one with both
// separators), near 250 characters, with names beyond ASCII, on drives of
// the stand-in's folder tree (the platform tests probe such paths on
// Windows).
TEST_F(DatabaseFile, PathsWithForwardSlashesAreProbedAndTheKeptSongsStayByteForByte) {
    const std::string fixture(embedded::Fixtures_broadcastText("database_forward_slashes.xml"));
    folders.Write(path, fixture);
    // The fixture's songs, as stored (decoded), and which of them are there.
    std::vector<std::pair<std::string, bool>> songs;
    for (std::size_t at = fixture.find("FilePath=\""); at != std::string::npos; at = fixture.find("FilePath=\"", at + 1)) {
        const std::size_t begin = at + 10;
        const std::string stored = fixture.substr(begin, fixture.find('"', begin) - begin);
        songs.emplace_back(core::ToUtf8(core::ReplaceAll(core::FromUtf8(stored), u"&amp;", u"&")), false);
    }
    ASSERT_EQ(songs.size(), 8u);
    songs[0].second = true;  // 248 characters
    songs[2].second = true;  // "E:/Musik/Überraschung/日本の歌 – 東京.flac"
    for (const auto& [song, there] : songs) {
        if (there) folders.Write(core::ReplaceAll(core::FromUtf8(song), u"/", u"\\"), "audio");
    }
    ASSERT_EQ(core::FromUtf8(songs[1].first).size(), 250u);

    broadcast::SongProbe probe;
    probe.presentDrives = (1u << 3) | (1u << 4);
    std::vector<std::u16string> asked;
    probe.probe = [&asked](std::u16string_view song) {
        asked.emplace_back(song);
        return platform::ProbePath(song);
    };
    const broadcast::PassResult result = broadcast::CleanDatabaseFile(path, probe, {}, [] { return true; });
    EXPECT_EQ(result.outcome, PassOutcome::Cleaned);
    EXPECT_EQ(result.removed, 5u);

    // The old file less the whole lines of each song gone.
    std::string expected = fixture;
    for (const auto& [song, there] : songs) {
        if (there || song.starts_with("netsearch:")) continue;
        const std::string stored = core::ToUtf8(core::ReplaceAll(core::FromUtf8(song), u"&", u"&amp;"));
        const std::size_t begin = expected.find(" <Song FilePath=\"" + stored + "\"");
        ASSERT_NE(begin, std::string::npos) << song;
        const std::size_t end = expected.find(" </Song>\r\n", begin) + 10;
        expected.erase(begin, end - begin);
    }
    EXPECT_EQ(folders.Read(path), expected);
    // Every drive path went to the probe with "\" alone; the online song did not.
    ASSERT_EQ(asked.size(), 7u);
    for (const std::u16string& song : asked) {
        EXPECT_EQ(song.find(u'/'), std::u16string::npos) << core::ToUtf8(song);
    }
    EXPECT_EQ(asked[4], u"E:\\Music\\Mixed\\Separators\\\u00c7a va \u2013 Gone.mp3");
}
#endif

TEST_F(DatabaseFile, AFileIsReplacedOnlyWhenAllowedAndUnchanged) {
    const std::string bytes = Db(" <Song FilePath=\"C:\\gone.mp3\"/>\r\n");
    ScriptedProbe p;
    p.gone = {u"C:\\gone.mp3"};
    // Refused right before the replacement (VirtualDJ started meanwhile).
    folders.Write(path, bytes);
    EXPECT_EQ(broadcast::CleanDatabaseFile(path, p.Make(), {}, [] { return false; }).outcome, PassOutcome::NotReplaced);
    EXPECT_EQ(folders.Read(path), bytes);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"database.xml"});
    // Written by someone else while it was read.
    broadcast::SongProbe probe = p.Make();
    auto inner = probe.probe;
    probe.probe = [&](std::u16string_view song) {
        folders.Write(path, bytes + "<!-- more -->");
        return inner(song);
    };
    EXPECT_EQ(broadcast::CleanDatabaseFile(path, probe, {}, [] { return true; }).outcome, PassOutcome::Changed);
    EXPECT_EQ(folders.Read(path), bytes + "<!-- more -->");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"database.xml"});
    // Missing, empty, a folder.
    EXPECT_EQ(broadcast::CleanDatabaseFile(path + u"x", p.Make(), {}, {}).outcome, PassOutcome::NotFound);
    folders.Write(path, "");
    EXPECT_EQ(broadcast::CleanDatabaseFile(path, p.Make(), {}, {}).outcome, PassOutcome::NotFound);
    EXPECT_EQ(broadcast::CleanDatabaseFile(folders.Documents(), p.Make(), {}, {}).outcome, PassOutcome::NotFound);
}

}  // namespace
