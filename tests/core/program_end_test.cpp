#include <gtest/gtest.h>

#include "core/program_end.h"

namespace {

struct Ended {};

TEST(EndProgram, RunsTheRegisteredHandlerFirst) {
    int calls = 0;
    core::SetEndProgramHandler([&] {
        ++calls;
        throw Ended{};
    });
    EXPECT_THROW(core::EndProgram(), Ended);
    EXPECT_EQ(calls, 1);
    core::SetEndProgramHandler(nullptr);
}

TEST(EndProgramDeathTest, EndsTheProcessWithCodeZero) {
    core::SetEndProgramHandler(nullptr);
    EXPECT_EXIT(core::EndProgram(), testing::ExitedWithCode(0), "");
}

}  // namespace
