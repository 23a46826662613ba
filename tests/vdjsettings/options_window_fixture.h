// What the tests of the options window and its value chooser share: the
// headless GUI with the interface font, speech recorded by the Windows speech
// stand-in, and the user's steps played in whenever the window waits.
#pragma once
#ifndef _WIN32

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/speech.h"
#include "core/text.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"
#include "support/user_steps.h"
#include "vdjsettings_fixture.h"

namespace vdjtest {

class OptionsWindowTest : public VDJSettingsTest {
protected:
    OptionsWindowTest() {
        platform::host::ResetGui();
        platform::host::ResetSpeechWorld();
        platform::LoadFont(1, u"Ariel", 18);
        core::InitSpeech();
        core::SetSpeechHandler(u"internal");
    }
    ~OptionsWindowTest() override {
        core::ShutdownSpeech();
        platform::host::SetIdleHandler(nullptr);
        platform::host::ResetGui();
    }

    // Runs `body` with the user's steps (testsupport::RunUserSteps): each
    // step runs when the code waits for the user, and every step must have
    // run by the time `body` returns.
    static void Run(std::vector<testsupport::UserStep> steps, const std::function<void()>& body) {
        testsupport::RunUserSteps(std::move(steps), body);
    }

    // A text as the speech service says it: without apostrophes.
    static std::u16string AsSpoken(std::u16string_view text) { return core::ReplaceAll(text, u"'", u""); }

    // What was spoken since the last call, without the speech engine's markup.
    static std::vector<std::u16string> Spoken() {
        core::WaitForSpeechIdle();
        std::vector<std::u16string> texts;
        for (std::u16string text : platform::host::SpokenTexts(platform::host::SpeechCall::SapiSpeak)) {
            if (text.starts_with(u"<pitch")) text.erase(0, text.find(u"/> ") + 3);
            texts.push_back(text);
        }
        platform::host::ClearSpeechEvents();
        return texts;
    }
};

}  // namespace vdjtest

#endif
