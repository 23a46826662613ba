#include <gtest/gtest.h>

#include <algorithm>

#include "embedded/Fixtures_core.h"

namespace {

TEST(EmbeddedData, FilesAreCarriedByteForByte) {
    const auto sample = embedded::Fixtures_core("sample.txt");
    const std::string text(sample.begin(), sample.end());
    EXPECT_EQ(text, "first line\r\nsecond line \xc3\xa9\r\n");

    const auto& names = embedded::Fixtures_coreNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "nested/empty.bin"), names.end());
    EXPECT_TRUE(embedded::Fixtures_core("nested/empty.bin").empty());
    EXPECT_TRUE(embedded::Fixtures_core("missing.txt").empty());
}

}  // namespace
