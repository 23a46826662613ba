#include <gtest/gtest.h>

#include "vdjsettings/option_tags.h"
#include "vdjsettings_fixture.h"

namespace {

using vdjsettings::GetValueFromTags;
using vdjsettings::SetValueInTags;

class OptionTags : public vdjtest::VDJSettingsTest {};

// Reading: a plain start wins over an earlier modified one; the end is found
// in any letter case; empty values, missing ends and the empty form read
// "Not Set"; tags spelt in another case and names that are no plain XML
// names read "Not Available"; values come back raw.
TEST_F(OptionTags, Reading) {
    const std::u16string store =
        u"<a modified=\"yes\">early</a>\r\n<a>late</a>\r\n"
        u"<b modified=\"yes\">no</B>\r\n<c></c>\r\n<d>no end\r\n<e />\r\n<Coverflow>no</Coverflow>\r\n"
        u"<f>line one\r\nline two &amp; &apos;x&apos;</f>\r\n<g modified=\"yes\" />\r\n<h >x</h>\r\n";
    const struct {
        std::u16string name;
        std::u16string value;
    } cases[] = {
        {u"a", u"late"},
        {u"b", u"no"},
        {u"c", u"Not Set"},
        {u"d", u"Not Set"},
        {u"e", u"Not Set"},
        {u"coverFlow", u"Not Available"},
        {u"f", u"line one\r\nline two &amp; &apos;x&apos;"},
        {u"g", u"Not Available"},       // a modified empty form is no form of the three
        {u"h", u"Not Available"},       // nor is other spacing
        {u"x", u"Not Available"},
        {u"a>x</a><a", u"Not Available"},
        {u"a b", u"Not Available"},
        {u"", u"Not Available"},
        {u"1a", u"Not Available"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetValueFromTags(store, c.name), c.value) << std::string(c.name.begin(), c.name.end());
    }
}

// Setting: every occurrence ends in the modified form with the value (the
// plain form for the two broadcast video options), or in the empty form for
// no value; the options that cannot be set come back unchanged.
TEST_F(OptionTags, Setting) {
    const struct {
        std::u16string store;
        std::u16string name;
        std::u16string value;
        std::u16string expected;
    } cases[] = {
        {u"<coverFlow modified=\"yes\">no</coverFlow>", u"coverFlow", u"yes", u"<coverFlow modified=\"yes\">yes</coverFlow>"},
        {u"<coverFlow modified=\"yes\">no</coverFlow>", u"coverFlow", u"", u"<coverFlow />"},
        {u"<crashGuard>yes</crashGuard>", u"crashGuard", u"no", u"<crashGuard modified=\"yes\">no</crashGuard>"},
        {u"<crashGuard>yes</crashGuard>", u"crashGuard", u"Not Set", u"<crashGuard />"},
        {u"<recordFile />", u"recordFile", u"C:\\mix.mp3", u"<recordFile modified=\"yes\">C:\\mix.mp3</recordFile>"},
        {u"<broadcastVideoURL />", u"broadcastVideoURL", u"rtmp://a.example/live",
         u"<broadcastVideoURL>rtmp://a.example/live</broadcastVideoURL>"},
        {u"<broadcastVideoURL>rtmp://a</broadcastVideoURL>", u"broadcastVideoURL", u"", u"<broadcastVideoURL />"},
        {u"<broadcastVideoKey modified=\"yes\">k1</broadcastVideoKey>", u"broadcastVideoKey", u"k2",
         u"<broadcastVideoKey>k2</broadcastVideoKey>"},
        {u"<broadcastDirectName />", u"broadcastDirectName", u"", u"<broadcastDirectName />"},
        {u"<broadcastDirectName />", u"broadcastDirectName", u"Not Set", u"<broadcastDirectName />"},
        // Two blocks: both occurrences change, whatever their form.
        {u"<tooltip modified=\"yes\">No</tooltip><tooltip>no</tooltip><tooltip />", u"tooltip", u"yes",
         u"<tooltip modified=\"yes\">yes</tooltip><tooltip modified=\"yes\">yes</tooltip><tooltip modified=\"yes\">yes</tooltip>"},
        // Found but not spelt as passed, empty, or without an end: left alone.
        {u"<Coverflow>no</Coverflow>", u"coverFlow", u"yes", u"<Coverflow>no</Coverflow>"},
        {u"<a>x</A><a>y</a>", u"a", u"z", u"<a>x</A><a modified=\"yes\">z</a>"},
        {u"<c></c>", u"c", u"v", u"<c></c>"},
        {u"<d>no end", u"d", u"v", u"<d>no end"},
        // An empty form inside an occurrence (after a start without an end,
        // or before an end spelt otherwise) stays: filled, it would give
        // that start an end, and a second set would read it otherwise.
        {u"<t>1</t><t>cut</x><t />", u"t", u"2", u"<t modified=\"yes\">2</t><t>cut</x><t />"},
        {u"<t />|<t>cut</x>", u"t", u"2", u"<t modified=\"yes\">2</t>|<t>cut</x>"},
        {u"<t>a<t />b</T><t />", u"t", u"2", u"<t>a<t />b</T><t modified=\"yes\">2</t>"},
        {u"<x>1</x>", u"absent", u"v", u"<x>1</x>"},
        {u"<x>1</x>", u"x y", u"v", u"<x>1</x>"},
        // A new element shorter than the old ones: every occurrence changes.
        {u"<n>a long old value</n>|<n modified=\"yes\">another long old value</n>|<n>a long old value</n>|<n>more</n>",
         u"n", u"v",
         u"<n modified=\"yes\">v</n>|<n modified=\"yes\">v</n>|<n modified=\"yes\">v</n>|<n modified=\"yes\">v</n>"},
    };
    for (const auto& c : cases) {
        const std::u16string once = SetValueInTags(c.store, c.name, c.value);
        EXPECT_EQ(once, c.expected) << std::string(c.store.begin(), c.store.end());
        EXPECT_EQ(SetValueInTags(once, c.name, c.value), once);
    }
}

// A value cannot break the file: "<" and a "&" that begins no reference are
// escaped, references pass, so a value read and set again is stored as it was.
TEST_F(OptionTags, ValuesKeepTheFileWellFormed) {
    const struct {
        std::u16string value;
        std::u16string stored;
    } cases[] = {
        {u"</podcastName><evil>", u"&lt;/podcastName>&lt;evil>"},
        {u"Rock & Roll", u"Rock &amp; Roll"},
        {u"Rock &amp; Roll", u"Rock &amp; Roll"},
        {u"DJ&apos;s &#233;t&#xE9; &#x1F3B5;", u"DJ&apos;s &#233;t&#xE9; &#x1F3B5;"},
        {u"&foo &#; &#x; &; a&b;c", u"&amp;foo &amp;#; &amp;#x; &amp;; a&b;c"},
        {u"\"quoted\" > 'x'", u"\"quoted\" > 'x'"},
    };
    for (const auto& c : cases) {
        const std::u16string store = SetValueInTags(u"<podcastName>x</podcastName>", u"podcastName", c.value);
        EXPECT_EQ(store, u"<podcastName modified=\"yes\">" + c.stored + u"</podcastName>");
        EXPECT_EQ(GetValueFromTags(store, u"podcastName"), c.stored);
        EXPECT_EQ(SetValueInTags(store, u"podcastName", GetValueFromTags(store, u"podcastName")), store);
    }
}

// An empty store reads settings.xml: the reader answers from the file and
// leaves the caller's text empty; the setter returns the file's text changed.
TEST_F(OptionTags, EmptyStoreReadsTheFile) {
    WriteSettings(vdjtest::SettingsFile("\t\t<coverFlow>yes</coverFlow>\r\n"));
    const std::u16string empty;
    EXPECT_EQ(GetValueFromTags(empty, u"coverFlow"), u"yes");
    EXPECT_EQ(GetValueFromTags(empty, u"crashGuard"), u"yes");
    const std::u16string changed = SetValueInTags(empty, u"coverFlow", u"no");
    EXPECT_TRUE(core::Contains(changed, u"\t\t<coverFlow modified=\"yes\">no</coverFlow>\r\n"));
    EXPECT_TRUE(changed.ends_with(u"</settings>\r\n"));
}

// The diagnostics log never carries the values of secret options.
TEST_F(OptionTags, SecretValuesStayOutOfTheLog) {
    DiagnosticsRun();
    for (std::u16string_view name : {u"broadcastVideoKey", u"internetProxyPassword", u"internetProxyUsername", u"geminiKey"}) {
        const std::u16string n(name);
        SetValueInTags(u"<" + n + u">old-secret-1</" + n + u"><" + n + u" />", n, u"new-secret-2");
    }
    SetValueInTags(u"<podcastName>old-name</podcastName>", u"podcastName", u"new-name");
    const std::u16string log = core::LogBuffer();
    EXPECT_FALSE(core::Contains(log, u"secret")) << std::string(log.begin(), log.end());
    EXPECT_TRUE(core::Contains(log, u"Passed Tag: broadcastVideoKey"));
    EXPECT_TRUE(core::Contains(log, u"new-name"));
}

}  // namespace
