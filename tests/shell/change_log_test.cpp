#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/program_identity.h"
#include "core/text.h"
#include "shell/change_log.h"

namespace {

// The releases, newest first, with the number of change lines of each.
struct Release {
    const char16_t* name;
    int lines;
};
const Release kReleases[] = {
    {u"260128", 1}, {u"251110", 7}, {u"250110", 2}, {u"241110", 3}, {u"241009", 3}, {u"240820", 3},
    {u"240808", 5}, {u"240408", 7}, {u"231226", 2}, {u"231009", 4}, {u"230702", 4}, {u"230528", 2},
    {u"230412", 5}, {u"230323", 9}, {u"230223", 9}, {u"221221", 3}, {u"221122", 10}, {u"221009", 6},
    {u"220905", 3}, {u"220901", 4}, {u"220810", 1}, {u"220719", 4}, {u"220621", 4}, {u"220510", 3},
    {u"220420", 9}, {u"220220", 6}, {u"220101", 7}, {u"211112", 20}, {u"211007 Beta", 1},
    {u"211001 Beta", 7}, {u"210912 Beta", 13}, {u"210812 Beta", 3}, {u"210808 Beta", 6},
    {u"210719 Beta", 16}, {u"210621 Beta", 22}, {u"210520 Beta", 3}, {u"210501 Beta", 5},
    {u"210420 Beta", 8}, {u"210330 Beta", 6}, {u"210320 Beta", 5}, {u"210310 Beta", 5},
    {u"210220 Beta", 4}, {u"210210 Beta", 5}, {u"201214 Beta", 2}, {u"201201 Beta", 7},
    {u"201110 Beta", 5}, {u"201009 Beta", 1}, {u"201001 Beta", 5}, {u"200920 Beta", 2},
    {u"200919 Beta", 8}, {u"200719 Beta", 7}, {u"200701 Beta", 13}, {u"200507 Beta", 1},
    {u"200505 Beta", 4}, {u"200424 Beta", 2}, {u"200415 Beta", 3}, {u"200107 Beta", 1},
    {u"191229 Beta", 2}, {u"191222 Beta", 5}, {u"191120 Beta", 1}, {u"191119 Beta", 3},
    {u"191116 Beta", 3}, {u"191114 Beta", 4}, {u"191020 Beta", 1}, {u"191919 Beta", 1},
    {u"191017 Beta", 3}, {u"191015 Beta", 2}, {u"191012 Beta", 3}, {u"191006 Beta", 2},
    {u"190924 Beta", 6}, {u"190810 Alpha", 1},
};

bool IsDash(char16_t c) { return c == u'\u2013' || c == u'\u2014'; }

// A header line: dashes, a blank, the release, a blank, dashes.
bool IsHeader(const std::u16string& line, std::u16string& release) {
    std::size_t start = 0;
    while (start < line.size() && IsDash(line[start])) ++start;
    std::size_t end = line.size();
    while (end > 0 && IsDash(line[end - 1])) --end;
    if (start == 0 || end == line.size() || end < start + 2) return false;
    if (line[start] != u' ' || line[end - 1] != u' ') return false;
    release = line.substr(start + 1, end - start - 2);
    return release.size() >= 6;
}

std::vector<std::u16string> Lines() {
    const std::u16string text = shell::ChangeLogText();
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
    std::vector<std::u16string> lines = core::Split(text, u"\r\n");
    lines.pop_back();  // after the last CR LF
    for (const std::u16string& line : lines) {
        EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos) << "a line end other than CR LF";
    }
    return lines;
}

TEST(ChangeLog, HoldsEveryReleaseNewestFirstWithItsNumberOfChanges) {
    const std::vector<std::u16string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], u"Change Log");
    // Each block: an empty line, the header, an empty line, the changes.
    std::size_t at = 1;
    int total = 0;
    for (const Release& release : kReleases) {
        SCOPED_TRACE(core::ToUtf8(release.name));
        ASSERT_LT(at + 2, lines.size());
        EXPECT_EQ(lines[at], u"");
        std::u16string name;
        ASSERT_TRUE(IsHeader(lines[at + 1], name)) << core::ToUtf8(lines[at + 1]);
        EXPECT_EQ(name, release.name);
        EXPECT_EQ(lines[at + 2], u"");
        at += 3;
        int changes = 0;
        while (at < lines.size() && !lines[at].empty()) {
            std::u16string other;
            EXPECT_FALSE(IsHeader(lines[at], other)) << "a header without the empty line before it";
            ++changes;
            ++at;
        }
        EXPECT_EQ(changes, release.lines);
        total += changes;
    }
    EXPECT_EQ(at, lines.size()) << "text after the first release";
    EXPECT_EQ(total, 353);
    EXPECT_EQ(std::u16string(kReleases[0].name), core::CurrentAppVersion);
}

TEST(ChangeLog, KeepsTheQuotedLinesAndHeaderFormsAndNoLineBreakMarks) {
    const std::vector<std::u16string> lines = Lines();
    const std::vector<std::u16string> begin = {u"Change Log", u"", u"–– 260128 —", u"", u"Updated: Options for VDJ 2026.",
                                               u"", u"–– 251110 —", u"", u"Fixed: Download of VirtualDJ 8.1"};
    ASSERT_GE(lines.size(), begin.size());
    EXPECT_EQ(std::vector<std::u16string>(lines.begin(), lines.begin() + 9), begin);
    const std::vector<std::u16string> end = {u"", u"— 190810 Alpha —", u"", u"Initial Alpha Test Release."};
    EXPECT_EQ(std::vector<std::u16string>(lines.end() - 4, lines.end()), end);

    // The older header forms, each exactly once.
    for (const std::u16string header : {u"–– 211007 Beta —", u"– 201009 Beta —", u"— 191229 Beta —",
                                        u"— 191012 Beta ––"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), header), 1) << core::ToUtf8(header);
    }
    const std::u16string text = shell::ChangeLogText();
    EXPECT_EQ(text.find(u'^'), std::u16string::npos);
    // Every change line but the first release's begins with one of the
    // change log's prefixes.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::u16string release;
        if (lines[i].empty() || IsHeader(lines[i], release)) continue;
        const bool prefixed = lines[i].starts_with(u"Added: ") || lines[i].starts_with(u"Fixed: ") ||
                              lines[i].starts_with(u"New: ") || lines[i].starts_with(u"Updated: ") ||
                              lines[i].starts_with(u"Update: ");
        EXPECT_TRUE(prefixed) << core::ToUtf8(lines[i]);
    }
}

}  // namespace
