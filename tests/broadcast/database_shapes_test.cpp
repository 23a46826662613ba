// A song database in the shape VirtualDJ writes it (songs on two drives, an
// online song, comments, "&amp;" and "&apos;", names beyond ASCII): the
// cleaner asks about each song on a drive by its path as VirtualDJ means it,
// leaves the file as it is when no song is gone, and takes a song that is
// gone out with nothing but its own lines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "broadcast/database_pass.h"
#include "core/text.h"
#include "embedded/Fixtures_broadcast.h"
#include "platform/path_probe.h"
#include "support/test_env.h"

namespace {

using broadcast::PassOutcome;

struct Probe {
    std::set<std::u16string> gone;
    std::vector<std::u16string> asked;
    broadcast::SongProbe Make() {
        broadcast::SongProbe probe;
        probe.presentDrives = (1u << 2) | (1u << 4);  // C: and E:
        probe.probe = [this](std::u16string_view path) {
            asked.emplace_back(path);
            return gone.count(std::u16string(path)) ? platform::PathProbe::NotFound : platform::PathProbe::Found;
        };
        return probe;
    }
};

class DatabaseShapes : public testing::Test {
protected:
    void SetUp() override {
        path = folders.Documents() + u"\\VirtualDJ\\database.xml";
        original = std::string(embedded::Fixtures_broadcastText("database_two_drives.xml"));
        folders.Write(path, original);
    }
    testsupport::TestFolders folders;
    std::u16string path;
    std::string original;
};

const std::vector<std::u16string> kDriveSongs = {
    u"C:\\Users\\L\u00E9a\\Music\\Simon & Garfunkel - The Boxer.mp3",
    u"C:\\Users\\L\u00E9a\\Music\\Don't Stop Me Now.mp3",
    u"E:\\M\u00FAsica\\Sigur R\u00F3s - Hopp\u00EDpolla.flac",
    u"E:\\M\u00FAsica\\Beyonc\u00E9 - Halo.mp3",
};

TEST_F(DatabaseShapes, NoSongGoneLeavesEveryByte) {
    Probe p;
    const broadcast::PassResult result = broadcast::CleanDatabaseFile(path, p.Make(), {}, [] { return true; });
    EXPECT_EQ(result.outcome, PassOutcome::NothingRemoved);
    EXPECT_EQ(result.removed, 0u);
    EXPECT_EQ(folders.Read(path), original);
    // The songs on drives are asked about, decoded; the online song is not.
    EXPECT_EQ(p.asked, kDriveSongs);
}

TEST_F(DatabaseShapes, ASongGoneTakesOnlyItsOwnLines) {
    // The element of each song as it stands in the file.
    const std::vector<std::string> elements = [&] {
        std::vector<std::string> found;
        for (std::size_t at = 0; (at = original.find("<Song ", at)) != std::string::npos;) {
            const std::size_t end = original.find("</Song>", at) + 7;
            found.push_back(original.substr(at, end - at));
            at = end;
        }
        return found;
    }();
    ASSERT_EQ(elements.size(), 5u);
    for (std::size_t song = 0; song < kDriveSongs.size(); ++song) {
        SCOPED_TRACE(core::ToUtf8(kDriveSongs[song]));
        folders.Write(path, original);
        Probe p;
        p.gone = {kDriveSongs[song]};
        const broadcast::PassResult result = broadcast::CleanDatabaseFile(path, p.Make(), {}, [] { return true; });
        EXPECT_EQ(result.outcome, PassOutcome::Cleaned);
        EXPECT_EQ(result.removed, 1u);
        // The file is the old one less one piece: the song's element, with
        // at most the rest of its own lines.
        const std::string after = folders.Read(path);
        const std::size_t begin = original.find(elements[song]);
        const std::size_t end = begin + elements[song].size();
        ASSERT_LT(after.size(), original.size());
        const std::size_t removed = original.size() - after.size();
        std::size_t prefix = 0;
        while (prefix < after.size() && after[prefix] == original[prefix]) ++prefix;
        const std::size_t from = std::min(prefix, begin);
        EXPECT_EQ(after.substr(0, from), original.substr(0, from));
        EXPECT_EQ(after.substr(from), original.substr(from + removed));
        const std::size_t lineStart = original.rfind('\n', begin) + 1;
        const std::size_t lineEnd = original.find('\n', end) + 1;
        EXPECT_GE(from, lineStart);
        EXPECT_LE(from, begin);
        EXPECT_GE(from + removed, end);
        EXPECT_LE(from + removed, lineEnd);
    }
}

}  // namespace
