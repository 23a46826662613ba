#ifndef _WIN32

#include "support/window_test.h"

#include <utility>

#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech.h"
#include "localization/named_texts.h"
#include "platform/gui.h"
#include "platform/host/speech_host.h"

namespace testsupport {

void WindowTest::Run(std::vector<Step> steps, const std::function<void()>& body) {
    RunUserSteps(std::move(steps), body);
}

WindowTest::Step WindowTest::Key(int key, unsigned modifiers) {
    return [=] { platform::host::PressKey(key, modifiers); };
}

WindowTest::Step WindowTest::Select(int control, int row) {
    return [=] { platform::host::SelectItem(control, row); };
}

WindowTest::Step WindowTest::Type(int control, std::u16string text) {
    return [=] { platform::host::TypeText(control, text); };
}

WindowTest::Step WindowTest::Answer(int button, int key, unsigned modifiers) {
    return [=] {
        platform::host::QueueAnswer(button);
        platform::host::PressKey(key, modifiers);
    };
}

WindowTest::Step WindowTest::Answer(std::u16string text, int key, unsigned modifiers) {
    return [=] {
        platform::host::QueueAnswer(text);
        platform::host::PressKey(key, modifiers);
    };
}

std::vector<std::u16string> WindowTest::Items(int control) {
    const auto info = platform::host::ControlInfo(control);
    return info ? info->items : std::vector<std::u16string>{};
}

std::vector<std::u16string> WindowTest::Spoken() {
    core::WaitForSpeechIdle();
    std::vector<std::u16string> texts;
    for (const auto& event : platform::host::SpeechEvents()) {
        if (event.call == platform::host::SpeechCall::NvdaSpeak) texts.push_back(event.text);
    }
    return texts;
}

std::vector<platform::host::ShownDialog> WindowTest::Boxes() {
    std::vector<platform::host::ShownDialog> boxes;
    for (const auto& d : platform::host::ShownDialogs()) {
        if (d.kind == platform::host::DialogKind::MessageBox) boxes.push_back(d);
    }
    return boxes;
}

std::vector<std::u16string> WindowTest::BoxTexts() {
    std::vector<std::u16string> texts;
    for (const auto& d : Boxes()) texts.push_back(d.text);
    return texts;
}

void WindowTest::StartWithNvda() {
    platform::host::ResetGui();
    core::ResetSettings();
    localization::SetNamedTexts(localization::EnglishNamedTexts());
    platform::host::ResetSpeechWorld();
    platform::host::SetScriptedWindows({{0x5000, u"NVDA", 4242}});
    folders.Write(folders.Program() + u"\\nvdaControllerClient.dll", "NVDA client library");
    core::InitSpeech();
    ASSERT_EQ(core::SetSpeechHandler(u"nvda"), 0);
}

void WindowTest::OpenMainWindow() {
    ASSERT_TRUE(platform::OpenWindow({.number = core::kMainWindow, .title = u"main", .width = 630, .height = 460}));
    Spoken();
    platform::host::ClearSpeechEvents();
}

void WindowTest::EndWithNvda() {
    core::ShutdownSpeech();
    platform::host::SetIdleHandler(nullptr);
    platform::host::ResetGui();
    platform::host::SetScriptedWindows({});
    core::ResetSettings();
    core::Identity().VDJDocsPath.clear();
}

}  // namespace testsupport

#endif
