// What the MIDI tests share: the speech fixture (private folders, manual
// clock, recorded speech and boxes, the program's end as an exception), the
// scripted cable, and a handler that records every message it is handed.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/speech_fixture.h"
#include "core/text.h"
#include "platform/message_box.h"
#include "midi_messages.h"
#include "platform/host/gui_host.h"
#include "platform/host/midi_host.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"

namespace miditest {

struct Handed {
    std::u16string header;
    std::u16string text;
    std::int64_t length = 0;
    friend bool operator==(const Handed&, const Handed&) = default;
};

// A message box as the user saw it.
struct Box {
    std::u16string title;
    std::u16string text;
    unsigned flags = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
inline void PrintTo(const Box& box, std::ostream* out) {
    *out << "box \"" << core::ToUtf8(box.title) << "\": " << core::ToUtf8(box.text);
}

// How a procedure left the program.
enum class Ending { Returned, Ended, Restarted };
struct Restarted {};

class MidiTest : public speechtest::SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        // Boxes are answered from `answers`; without one, as their cancel would.
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned flags) {
            std::lock_guard<std::mutex> hold(lock_);
            shown.push_back({std::u16string(title), std::u16string(text), flags});
            if (answers.empty()) return (flags & 0xF) == platform::kBoxYesNo ? platform::kAnswerNo : platform::kAnswerOk;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        vdjlink::SetRestartApplication([this] {
            ++restarts;
            throw Restarted{};
        });
        platform::host::ResetGui();
        platform::host::ResetMidi();
        core::ResetSettings();
        platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) {
            w.inputs = {u"Controller", u"loopMIDI Port"};
            w.outputs = {u"Controller", u"loopMIDI Port"};
        });
        vdjlink::SetMidiMessageHandler([this](std::u16string_view header, std::u16string_view text, std::int64_t n) {
            std::lock_guard<std::mutex> hold(lock_);
            handed_.push_back({std::u16string(header), std::u16string(text), n});
        });
    }

    void TearDown() override {
        vdjlink::CloseMidiPorts();
        vdjlink::SetMidiMessageHandler(nullptr);
        vdjlink::SetNotificationSoundPlayer(nullptr);
        vdjlink::SetConnectedQuery(nullptr);
        vdjlink::SetRestartApplication(nullptr);
        vdjlink::SetMidiPortNames(u"", u"");
        platform::host::ResetMidi();
        platform::host::ResetGui();
        core::ResetSettings();
        SpeechTest::TearDown();
    }

    // Runs `code` to its end, whichever way it leaves the program.
    template <class Code>
    static Ending Run(Code&& code) {
        try {
            code();
            return Ending::Returned;
        } catch (const speechtest::EndedProgram&) {
            return Ending::Ended;
        } catch (const Restarted&) {
            return Ending::Restarted;
        }
    }

    std::vector<Box> Shown() {
        std::lock_guard<std::mutex> hold(lock_);
        return shown;
    }

    static void Send(const Bytes& message) { platform::host::InjectSysEx(message); }

    // Everything sent so far has been delivered and handled.
    static void Settle() {
        ASSERT_TRUE(platform::host::WaitMidiDriverIdle());
        ASSERT_TRUE(vdjlink::WaitMidiInputIdle());
    }

    std::vector<Handed> Handled() {
        std::lock_guard<std::mutex> hold(lock_);
        return handed_;
    }

    std::mutex lock_;
    std::vector<Handed> handed_;
    std::deque<int> answers;
    std::vector<Box> shown;
    int restarts = 0;
};

}  // namespace miditest

#endif
