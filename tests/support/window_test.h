// What the tests of the program's windows share: the user's steps played
// into the headless windows whenever the code waits for the user, readers of
// what the windows show and say, and NVDA as the speech output.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/gui_host.h"
#include "support/test_env.h"
#include "support/user_steps.h"

namespace testsupport {

class WindowTest : public testing::Test {
protected:
    using Step = std::function<void()>;

    // Runs `body` with the user's steps (RunUserSteps): each step runs when
    // the code waits for the user and no event is queued, and every step must
    // have run by the time `body` returns. A thread of the program that works
    // while a step looks at the windows waits in its hook for that step
    // (AwaitStep).
    static void Run(std::vector<Step> steps, const std::function<void()>& body);

    static Step Key(int key, unsigned modifiers = 0);
    static Step Select(int control, int row);
    static Step Type(int control, std::u16string text);
    // Queues the answer to the dialog the key brings up, then presses it.
    static Step Answer(int button, int key, unsigned modifiers = 0);
    static Step Answer(std::u16string text, int key, unsigned modifiers = 0);
    // A step that only looks at the windows.
    static Step Check(Step check) { return check; }

    // The rows of a list as the windows hold them (columns joined by "\n").
    static std::vector<std::u16string> Items(int control);
    // Everything said through NVDA so far, once the speech queue is idle.
    static std::vector<std::u16string> Spoken();
    static std::vector<platform::host::ShownDialog> Boxes();
    static std::vector<std::u16string> BoxTexts();

    // Fresh windows, settings and English texts, with NVDA running (its
    // client library in the program folder) and chosen as the speech output.
    // Call it under ASSERT_NO_FATAL_FAILURE.
    void StartWithNvda();
    // Opens the main window and forgets what was said until then.
    static void OpenMainWindow();
    // Stops the speech, closes every window and forgets the settings and
    // VirtualDJ's folder.
    static void EndWithNvda();

    TestFolders folders;
};

}  // namespace testsupport

#endif
