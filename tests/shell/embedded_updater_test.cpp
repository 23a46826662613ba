#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "embedded/Programs.h"

namespace {

#ifdef _WIN32
std::uint32_t Le32(std::span<const unsigned char> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(EmbeddedUpdater, IsThe64BitWindowsUpdater) {
    const auto image = embedded::Programs("qlupdater.exe");
    ASSERT_GT(image.size(), 4096u);
    EXPECT_EQ(image[0], 'M');
    EXPECT_EQ(image[1], 'Z');
    // The PE header: "PE\0\0", then the machine, x86-64 (0x8664).
    const std::uint32_t pe = Le32(image, 0x3c);
    ASSERT_LT(pe + 6, image.size());
    EXPECT_EQ(Le32(image, pe), 0x00004550u);
    EXPECT_EQ(image[pe + 4] | (image[pe + 5] << 8), 0x8664);
}

TEST(EmbeddedUpdater, MatchesTheUpdaterJustBuilt) {
    // The build passes the path of the updater it linked; under Wine the Linux
    // file system is drive Z:. A stale copy in the program would differ.
    std::ifstream in(VDJ_BUILT_UPDATER, std::ios::binary);
    if (!in) GTEST_SKIP() << "the built updater is not reachable from here";
    const std::string built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto image = embedded::Programs("qlupdater.exe");
    EXPECT_EQ(built, std::string(image.begin(), image.end()));
}
#else
TEST(EmbeddedUpdater, LinuxBuildCarriesNoProgram) {
    EXPECT_TRUE(embedded::Programs("qlupdater.exe").empty());
    EXPECT_TRUE(embedded::ProgramsNames().empty());
}
#endif

}  // namespace
