#include <gtest/gtest.h>

#include <string>

#include "core/line_cipher.h"
#include "core/text.h"
#include "support/test_env.h"

namespace {

using core::CryptString;
using core::DecodeLine;
using core::EncodeLine;

const std::u16string kPassword = u"Test1234abcd";

std::string Units(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += std::to_string(static_cast<unsigned>(c)) + ",";
    return out;
}

// Pins the enciphered form under the build's default keys, so that a change
// of the fixed key string, a password or the algorithm cannot go unnoticed:
// it would make every stored settings file and log unreadable.
TEST(LineCipher, GoldenRecords) {
    EXPECT_EQ(Units(CryptString(u"abc", 0, kPassword, 4, 200)), "312,327,351,");
    EXPECT_EQ(Units(EncodeLine(u"Line one\r\nLine two", core::LogPassword())), "322,364,352,360,250,371,318,360,270,351,326,278,281,320,362,266,301,319,372,340,"
                                                                         "270,323,342,316,");
    EXPECT_EQ(Units(EncodeLine(u"[General]\r\nVoice = 3", core::SettingsKey())), "333,330,360,360,333,333,357,313,337,265,341,355,268,253,343,336,281,"
              "289,320,364,319,332,255,266,268,280,");
    EXPECT_EQ(Units(CryptString(u"a\r\nb", 0, core::OlderSettingsKey(), 4, 200)), "350,13,10,349,");
}

TEST(LineCipher, EmptyTextGivesEmptyInBothDirections) {
    for (const std::u16string password : {u"", u"x", u"Test1234abcd"}) {
        EXPECT_EQ(CryptString(u"", 0, password, 4, 200), u"");
        EXPECT_EQ(CryptString(u"", 1, password, 4, 200), u"");
        EXPECT_EQ(EncodeLine(u"", password), u"");
        EXPECT_EQ(DecodeLine(u"", password), u"");
    }
}

TEST(LineCipher, KeystreamIsPositionalAndRestartsEachCall) {
    const std::u16string c = CryptString(u"c", 0, kPassword, 4, 200);
    const std::u16string abc = CryptString(u"abc", 0, kPassword, 4, 200);
    const std::u16string ccc = CryptString(u"ccc", 0, kPassword, 4, 200);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(abc.size(), 3u);
    // The lone "c" takes the first keystream value, the "c" of "abc" the third.
    EXPECT_EQ(c[0], ccc[0]);
    EXPECT_EQ(abc[2], ccc[2]);
    EXPECT_EQ(CryptString(u"abc", 0, kPassword, 4, 200), abc);
    for (std::size_t i = 0; i < 3; ++i) {
        const int shift = ccc[i] - u'c';
        EXPECT_GE(shift, 201);
        EXPECT_LE(shift, 263);
    }
    // A text enciphered in two pieces differs from one call.
    EXPECT_NE(CryptString(u"ab", 0, kPassword, 4, 200) + CryptString(u"c", 0, kPassword, 4, 200), abc);
    EXPECT_NE(CryptString(u"abc", 0, u"other", 4, 200), abc);
}

TEST(LineCipher, StrengthIsClampedToThreeToSix) {
    // A text long enough to need several block transformations.
    std::u16string text;
    for (int i = 0; i < 100; ++i) text += u"The quick brown fox ";
    const std::u16string s3 = CryptString(text, 0, kPassword, 3, 200);
    const std::u16string s6 = CryptString(text, 0, kPassword, 6, 200);
    for (int s : {0, 1, 2, -5}) EXPECT_EQ(CryptString(text, 0, kPassword, s, 200), s3) << s;
    for (int s : {7, 100}) EXPECT_EQ(CryptString(text, 0, kPassword, s, 200), s6) << s;
    EXPECT_NE(s3, s6);
    EXPECT_NE(CryptString(text, 0, kPassword, 4, 200), CryptString(text, 0, kPassword, 5, 200));
}

TEST(LineCipher, CryptStringKeepsLineBreaksAndRestoresText) {
    const std::u16string text = u"first\r\nsecond\rthird\nfourth\r\n\r\n";
    for (int strength : {3, 4, 6}) {
        for (int offset : {0, 200, 1000}) {
            const std::u16string enc = CryptString(text, 0, kPassword, strength, offset);
            ASSERT_EQ(enc.size(), text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                const bool isBreak = text[i] == u'\r' || text[i] == u'\n';
                EXPECT_EQ(enc[i] == text[i], isBreak) << i;
            }
            EXPECT_EQ(CryptString(enc, 1, kPassword, strength, offset), text);
            // Any non-zero direction deciphers.
            EXPECT_EQ(CryptString(enc, -3, kPassword, strength, offset), text);
        }
    }
}

TEST(LineCipher, WrongParametersGiveTextOfSameLength) {
    const std::u16string enc = EncodeLine(u"Voice = 3\r\nRate = 5", kPassword);
    const std::u16string wrong[] = {
        CryptString(enc, 1, u"another", 4, 200),
        CryptString(enc, 1, kPassword, 5, 200),
        CryptString(enc, 1, kPassword, 4, 201),
    };
    for (const std::u16string& w : wrong) {
        EXPECT_EQ(w.size(), enc.size());
        EXPECT_NE(w, CryptString(enc, 1, kPassword, 4, 200));
    }
}

TEST(LineCipher, EncodeLineMakesOneLineThatDecodesBack) {
    const std::u16string texts[] = {
        u"plain", u"a\r\nb", u"lone\rcr", u"lone\nlf", u"\r\n\r\n", u"Café ñ 日本 😀",
        u"& amp &amp; &U+ &U+0041; &U+FF00; &u+FF00;", u"\xFEF9\xFF00\xFF44 fullwidth",
    };
    for (const std::u16string& text : texts) {
        const std::u16string enc = EncodeLine(text, kPassword);
        EXPECT_EQ(enc.find_first_of(std::u16string(u"\r\n\0", 3)), std::u16string::npos) << Units(text);
        EXPECT_EQ(DecodeLine(enc, kPassword), text) << Units(text);
    }
    // A literal "&lf;" or "&cr;" comes back as a line break.
    EXPECT_EQ(DecodeLine(EncodeLine(u"a&lf;b&cr;c", kPassword), kPassword), u"a\nb\rc");
}

// Every code unit of the Basic Multilingual Plane, surrogates and the units
// that would encipher to 0, CR or LF included, survives EncodeLine, storage
// as WTF-8 and DecodeLine.
TEST(LineCipher, EveryBmpCodeUnitSurvivesStorage) {
    std::u16string text;
    for (unsigned u = 0; u <= 0xFFFF; ++u) text += static_cast<char16_t>(u);
    const std::u16string enc = EncodeLine(text, kPassword);
    EXPECT_EQ(enc.find_first_of(std::u16string(u"\r\n\0", 3)), std::u16string::npos);
    const std::string stored = core::ToWtf8(enc);
    EXPECT_EQ(stored.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    EXPECT_EQ(DecodeLine(core::FromWtf8(stored), kPassword), text);
}

TEST(Md5, TextAsUtf8AndWholeFile) {
    EXPECT_EQ(core::Md5OfText(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(core::Md5OfText(u""), u"d41d8cd98f00b204e9800998ecf8427e");
    // "é" is hashed as its two UTF-8 bytes C3 A9.
    EXPECT_EQ(core::Md5OfText(u"\u00e9"), core::Md5OfText(core::FromUtf8("\xc3\xa9")));
    testsupport::TestFolders folders;
    const std::u16string file = folders.Documents() + u"\\digest.bin";
    folders.Write(file, "message digest");
    EXPECT_EQ(core::Md5OfFile(file), u"f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(core::Md5OfFile(folders.Documents() + u"\\missing.bin"), u"");
}

}  // namespace
