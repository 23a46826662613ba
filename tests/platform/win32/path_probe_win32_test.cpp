// The Windows side of the path probe under Wine: real files at paths longer
// than MAX_PATH, paths spelt with "/" and mixed separators, names that the
// ordinary reading of a path would change, and the thread's error mode.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/path_probe.h"
#include "platform/win32/long_paths.h"
#include "support/test_env.h"

namespace {

using platform::PathProbe;
using platform::ProbePath;

std::wstring WidePath(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::u16string Slashed(std::u16string path) {
    for (char16_t& c : path) {
        if (c == u'\\') c = u'/';
    }
    return path;
}

// A file (and its folders) made through the long form, which takes any
// length and any name as spelt, and removed the same way when the object
// goes (the ordinary calls that clear a test's folders reach neither).
class LongFormFile {
public:
    LongFormFile(std::u16string_view folder, const std::vector<std::u16string>& parts, std::u16string_view file) {
        std::wstring path = L"\\\\?\\" + WidePath(folder);
        for (const std::u16string& part : parts) {
            path += L"\\" + WidePath(part);
            if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
            made_.push_back(path);
        }
        path += L"\\" + WidePath(file);
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
        if (h == INVALID_HANDLE_VALUE) return;
        CloseHandle(h);
        file_ = path;
    }
    ~LongFormFile() {
        if (!file_.empty()) DeleteFileW(file_.c_str());
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
    LongFormFile(const LongFormFile&) = delete;
    LongFormFile& operator=(const LongFormFile&) = delete;
    bool Made() const { return !file_.empty(); }

private:
    std::vector<std::wstring> made_;
    std::wstring file_;
};

TEST(LongPathForm, DrivePathsAndNetworkPathsWithEitherSeparator) {
    const struct {
        std::u16string_view path;
        std::wstring_view longForm;  // empty: none
    } cases[] = {
        {u"E:\\Music\\a.mp3", L"\\\\?\\E:\\Music\\a.mp3"},
        {u"E:/Music/a.mp3", L"\\\\?\\E:\\Music\\a.mp3"},
        {u"e:\\Music/Sub//a.mp3", L"\\\\?\\e:\\Music\\Sub\\a.mp3"},
        {u"E:\\", L"\\\\?\\E:\\"},
        {u"E:/Music/", L"\\\\?\\E:\\Music\\"},
        {u"E:\\Caf\u00e9 \u00e0 la mode\\\u6771\u4eac.mp3", L"\\\\?\\E:\\Caf\u00e9 \u00e0 la mode\\\u6771\u4eac.mp3"},
        {u"E:\\Music\\a...b.mp3", L"\\\\?\\E:\\Music\\a...b.mp3"},
        {u"\\\\server\\share\\Music\\a.mp3", L"\\\\?\\UNC\\server\\share\\Music\\a.mp3"},
        {u"//server/share/a.mp3", L"\\\\?\\UNC\\server\\share\\a.mp3"},
        {u"\\\\?\\E:\\Music\\a.mp3", L"\\\\?\\E:\\Music\\a.mp3"},
        // No long form: not a drive or network path, or a part that the
        // ordinary reading rewrites.
        {u"Music\\a.mp3", L""},
        {u"E:a.mp3", L""},
        {u"\\Music\\a.mp3", L""},
        {u"\\\\.\\COM1", L""},
        {u"//?/E:/a.mp3", L""},
        {u"\\\\server", L""},
        {u"\\\\server\\", L""},
        {u"E:\\Music\\..\\a.mp3", L""},
        {u"E:\\.\\a.mp3", L""},
        {u"E:\\Music\\a.mp3.", L""},
        {u"E:\\Music \\a.mp3", L""},
        {u"E:\\Music\\a.mp3 ", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::win32::LongPathForm(c.path), c.longForm)
            << std::string(c.path.begin(), c.path.end());
    }
}

TEST(PathProbeWin32, FindsASongAtAPathOf300Characters) {
    testsupport::TestFolders folders;
    const std::u16string base = folders.Profile() + u"\\Music";
    std::vector<std::u16string> parts;
    std::u16string folder = base;
    for (char16_t letter = u'a'; folder.size() < 240; ++letter) {
        parts.push_back(u"Album " + std::u16string(40, letter));
        folder += u"\\" + parts.back();
    }
    const std::u16string name = u"\u00c9t\u00e9 " + std::u16string(300 - folder.size() - 9, u'x') + u".mp3";
    const std::u16string song = folder + u"\\" + name;
    ASSERT_EQ(song.size(), 300u);
    const LongFormFile made(base, parts, name);
    ASSERT_TRUE(made.Made());

    const struct {
        const char* what;
        std::u16string path;
        PathProbe expected;
    } cases[] = {
        {"as stored", song, PathProbe::Found},
        {"its folder", folder, PathProbe::Found},
        {"with \"/\"", Slashed(song), PathProbe::Found},
        {"with mixed and doubled separators", folder + u"//" + name, PathProbe::Found},
        {"in another case", folder + u"\\\u00e9T\u00c9 " + std::u16string(300 - folder.size() - 9, u'X') + u".MP3",
         PathProbe::Found},
        {"a missing song beside it", folder + u"\\gone.mp3", PathProbe::NotFound},
        {"a missing folder on the way", base + u"\\Gone\\" + parts.back() + u"\\" + name, PathProbe::NotFound},
        // Spelt with a part that the ordinary reading rewrites, a long path
        // cannot be probed as stored: it stays unknown, never gone.
        {"a long path through \"..\"", folder + u"\\..\\" + parts.back() + u"\\gone.mp3", PathProbe::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProbePath(c.path), c.expected);
    }
}

TEST(PathProbeWin32, NamesTheOrdinaryReadingRewritesAreNeverGone) {
    testsupport::TestFolders folders;
    const std::u16string music = folders.Profile() + u"\\Music";
    // A file whose name ends in a blank exists only as spelt; the ordinary
    // reading drops the blank and finds nothing.
    const LongFormFile blank(music, {u"Live"}, u"song.mp3 ");
    const LongFormFile other(music, {u"Live"}, u"other.mp3");
    ASSERT_TRUE(blank.Made() && other.Made());
    EXPECT_EQ(ProbePath(music + u"\\Live\\song.mp3 "), PathProbe::Unknown);
    // Short paths that the ordinary reading understands are found through it.
    EXPECT_EQ(ProbePath(music + u"\\Live\\..\\Live\\other.mp3"), PathProbe::Found);
    EXPECT_EQ(ProbePath(music + u"\\Live\\.\\other.mp3"), PathProbe::Found);
    EXPECT_EQ(ProbePath(music + u"\\Live\\..\\Live\\gone.mp3"), PathProbe::Unknown);
}

// Wine has no drive without a medium and shows no "no disk" box, so what
// can be seen here is the thread's error mode itself.
TEST(NoDiskBoxesWin32, FailsCriticalErrorsOnTheThreadWhileItLivesAndRestoresTheModeAfter) {
    const DWORD original = GetThreadErrorMode();
    ASSERT_TRUE(SetThreadErrorMode(SEM_NOGPFAULTERRORBOX, nullptr));
    {
        const platform::NoDiskBoxes outer;
        EXPECT_EQ(GetThreadErrorMode() & (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX),
                  static_cast<DWORD>(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX));
        {
            const platform::NoDiskBoxes inner;
            EXPECT_TRUE(GetThreadErrorMode() & SEM_FAILCRITICALERRORS);
        }
        EXPECT_TRUE(GetThreadErrorMode() & SEM_FAILCRITICALERRORS);
        // Another thread's mode is its own.
        DWORD other = SEM_FAILCRITICALERRORS;
        std::thread([&other] { other = GetThreadErrorMode(); }).join();
        EXPECT_FALSE(other & SEM_FAILCRITICALERRORS);
    }
    EXPECT_EQ(GetThreadErrorMode(), static_cast<DWORD>(SEM_NOGPFAULTERRORBOX));
    // The probes that hold one leave the mode as they found it.
    platform::ProbePath(u"Q:\\Music\\song.mp3");
    platform::PresentLocalDrives();
    platform::ReadFileStamp(u"Q:\\VirtualDJ\\database.xml");
    EXPECT_EQ(GetThreadErrorMode(), static_cast<DWORD>(SEM_NOGPFAULTERRORBOX));
    SetThreadErrorMode(original, nullptr);
}

}  // namespace
#endif
