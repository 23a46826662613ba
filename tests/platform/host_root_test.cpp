// The Linux stand-in's mapping of Windows paths; Windows needs no mapping.
#ifndef _WIN32
#include <gtest/gtest.h>

#include "platform/host/host_root.h"
#include "support/test_env.h"

namespace {

TEST(HostRoot, MapsDrivesUncAndRelativePaths) {
    testsupport::TestFolders folders;
    const auto root = platform::host::Root();
    EXPECT_EQ(platform::host::MapPath(u"D:\\Music\\a.mp3"), root / "d" / "Music" / "a.mp3");
    EXPECT_EQ(platform::host::MapPath(u"d:/Music//./x/../a.mp3"), root / "d" / "Music" / "a.mp3");
    EXPECT_EQ(platform::host::MapPath(u"\\\\server\\share\\f"), root / "unc" / "server" / "share" / "f");
    EXPECT_EQ(platform::host::MapPath(u"C:\\..\\..\\x"), root / "c" / "x");
    EXPECT_EQ(platform::host::MapPath(u"Languages\\test.lang"),
              root / "c" / "Program Files" / "Corvalen VDJ Vellisto" / "Languages" / "test.lang");
}

TEST(HostRoot, TakesTheExistingSpellingOfEachPart) {
    testsupport::TestFolders folders;
    folders.Write(u"C:\\Users\\tester\\Documents\\VirtualDJ\\Mappers\\Corvalen.xml", "x");
    EXPECT_EQ(platform::host::MapPath(u"c:\\USERS\\Tester\\documents\\virtualdj\\mappers\\NEW.xml"),
              platform::host::Root() / "c" / "Users" / "tester" / "Documents" / "VirtualDJ" / "Mappers" /
                  "NEW.xml");
}

}  // namespace
#endif
