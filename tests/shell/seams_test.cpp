#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "core/diagnostics.h"
#include "core/text.h"
#include "shell/seams.h"

namespace {

using shell::Seam;

// Seams of this test alone, declared as the shell declares its own.
Seam<std::u16string(std::u16string_view)> gEcho{u"TestEcho"};
Seam<std::u16string()> gKeymapName{u"TestKeymapName", u"Not Set"};
Seam<std::int32_t(std::int32_t, std::int32_t)> gAdd{u"TestAdd"};
Seam<bool()> gFlag{u"TestFlag"};
Seam<void(int&)> gBump{u"TestBump"};

class Seams : public ::testing::Test {
protected:
    void SetUp() override {
        core::InitDiagnostics();
        core::SetLogToBuffer(true);
        for (shell::seam_detail::SeamBase* s :
             std::initializer_list<shell::seam_detail::SeamBase*>{&gEcho, &gKeymapName, &gAdd, &gFlag, &gBump}) {
            s->Empty();
        }
    }
    void TearDown() override {
        core::SetLogToBuffer(false);
        core::InitDiagnostics();
    }
    static std::vector<std::u16string> LogLines() {
        std::vector<std::u16string> lines;
        for (auto& line : core::Split(core::LogBuffer(), u"\r\n")) {
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
    static bool Listed(std::u16string_view name) {
        const auto empty = shell::EmptySeams();
        return std::find(empty.begin(), empty.end(), name) != empty.end();
    }
};

TEST_F(Seams, AnEmptySeamGivesItsEmptyAnswerAndWritesOneLineNamingItself) {
    int value = 5;
    EXPECT_EQ(gEcho(u"hello"), u"");
    EXPECT_EQ(gEcho(u"again"), u"");  // logged once, however often it is called
    EXPECT_EQ(gKeymapName(), u"Not Set");
    EXPECT_EQ(gAdd(2, 3), 0);
    EXPECT_FALSE(gFlag());
    gBump(value);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(LogLines(), (std::vector<std::u16string>{
                              u"    Not in this build: TestEcho", u"    Not in this build: TestKeymapName",
                              u"    Not in this build: TestAdd", u"    Not in this build: TestFlag",
                              u"    Not in this build: TestBump"}));
}

TEST_F(Seams, AFilledSeamIsTheProcedureUntilEmptiedAgain) {
    gEcho.Fill([](std::u16string_view text) { return u"<" + std::u16string(text) + u">"; });
    gAdd.Fill([](std::int32_t a, std::int32_t b) { return a + b; });
    gBump.Fill([](int& v) { ++v; });
    int value = 5;
    EXPECT_EQ(gEcho(u"hello"), u"<hello>");
    EXPECT_EQ(gAdd(2, 3), 5);
    gBump(value);
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(LogLines().empty());

    gEcho.Fill(nullptr);  // an empty function empties the seam
    gAdd.Empty();
    EXPECT_EQ(gEcho(u"hello"), u"");
    EXPECT_EQ(gAdd(2, 3), 0);
    EXPECT_EQ(gAdd(2, 3), 0);
    EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"    Not in this build: TestEcho",
                                                       u"    Not in this build: TestAdd"}));
}

TEST_F(Seams, TheListOfEmptySeamsFollowsWhatIsFilled) {
    EXPECT_TRUE(Listed(u"TestEcho"));
    EXPECT_TRUE(Listed(u"TestFlag"));
    gEcho.Fill([](std::u16string_view) { return std::u16string(u"x"); });
    EXPECT_FALSE(Listed(u"TestEcho"));
    EXPECT_TRUE(Listed(u"TestFlag"));

    shell::EmptyAllSeams();
    EXPECT_TRUE(Listed(u"TestEcho"));
}

TEST_F(Seams, MenuSeamsRunByEventNumberAndAreListedByNumberAndName) {
    shell::NameMenuSeam(9143, u"TestOptionsItem");
    EXPECT_TRUE(Listed(u"menu 9143 TestOptionsItem"));
    EXPECT_FALSE(shell::IsMenuSeamFilled(9143));
    EXPECT_FALSE(shell::RunMenuSeam(9143));
    EXPECT_FALSE(shell::RunMenuSeam(9999));  // never named nor filled
    EXPECT_EQ(LogLines(), (std::vector<std::u16string>{u"    Not in this build: menu 9143 TestOptionsItem",
                                                       u"    Not in this build: menu 9999"}));

    int runs = 0;
    shell::FillMenuSeam(9143, [&] { ++runs; });
    EXPECT_TRUE(shell::IsMenuSeamFilled(9143));
    EXPECT_TRUE(shell::RunMenuSeam(9143));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Listed(u"menu 9143 TestOptionsItem"));

    shell::FillMenuSeam(9144, [&] { runs += 10; });  // filled without a name
    EXPECT_TRUE(shell::RunMenuSeam(9144));
    EXPECT_EQ(runs, 11);
    shell::FillMenuSeam(9144, nullptr);
    EXPECT_TRUE(Listed(u"menu 9144"));

    shell::EmptyAllSeams();
    EXPECT_FALSE(shell::RunMenuSeam(9143));
    EXPECT_EQ(runs, 11);
}

TEST_F(Seams, ACallKeepsTheProcedureItTookWhileAnotherThreadRefillsTheSeam) {
    // A seam refilled while a call of the old procedure runs: the old one
    // finishes whole (its captured state stays alive), new calls take the new.
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread caller([&] {
        while (!stop.load()) {
            const std::u16string answer = gEcho(u"x");
            EXPECT_TRUE(answer.empty() || answer == u"first x" || answer == u"second x") << core::ToUtf8(answer);
            calls.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const std::u16string word = (i % 2) ? u"first " : u"second ";
        gEcho.Fill([word](std::u16string_view text) { return word + std::u16string(text); });
        if (i % 7 == 0) gEcho.Empty();
    }
    while (calls.load() < 100) std::this_thread::yield();
    stop = true;
    caller.join();
}

}  // namespace
