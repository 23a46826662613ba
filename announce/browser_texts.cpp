// Browser, deck and status texts: where the user is in VirtualDJ's browser,
// the track a deck selected or loaded, and the recording, time and deck
// information the user asks for. The stage decides whether a text is
// announced, cleans its tags and sets the hold; two settings quieten the
// browser while pre-listening and the decks during automix.

#include <array>
#include <string>
#include <string_view>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/tag_cleaner.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "localization/named_texts.h"

namespace announce {

namespace {

// An announced browser text keeps other announcements back this long, a deck
// text longer.
constexpr std::int64_t kBrowserHoldMs = 1000;
constexpr std::int64_t kDeckHoldMs = 3000;

struct PrelistenForm {
    std::u16string_view panel;
    bool songAdded;  // the side panel's song-added switch is part of the form
};
constexpr std::array<PrelistenForm, 4> kPrelistenForms = {{
    {u"<PA:Songs List:>", false},
    {u"<PA:Sidelist Panel:>", true},
    {u"<PA:Automix Panel:>", true},
    {u"<PA:Karaoke Panel:>", true},
}};

// While pre-listening, a browser text is cut down to its panel and count; a
// panel without such a form gives "".
std::u16string PrelistenText(std::u16string_view text) {
    const std::u16string count = core::GetStringBetweenTwoStrings(text, u"<CT:", u":>", 1);
    for (const PrelistenForm& form : kPrelistenForms) {
        if (!core::Contains(text, form.panel)) continue;
        return std::u16string(form.panel) + (form.songAdded ? u"<SW:on:>" : u"") + u"<CT:" + count + u":>";
    }
    return u"";
}

// Whether the switch command of this name is on; false as well when the
// table has no such command.
bool SwitchIsOn(const MessageContext& message, std::u16string_view name, bool& found) {
    const vdjlink::VDJDataEntry* command =
        message.Table ? vdjlink::FindCommandByName(*message.Table, name) : nullptr;
    found = command != nullptr;
    return found && command->Value.Get() == localization::LangOn();
}

void Announce(MessageContext& message, std::u16string_view text, std::int64_t hold) {
    message.SpeakText = CleanStringsWithTags(text, 0);
    if (message.SpeakText.empty()) return;
    message.HoldTime = hold;
    Engine().DontSpeakYet = 0;
}

void BrowserText(MessageContext& message) {
    const bool alwaysInFull = core::WithSettings([](const core::Settings& s) {
        return s.CorvalenDontAnnouncebrowserWhenUsingPrelisten == u"no";
    });
    if (alwaysInFull || core::Contains(message.SysExText, u"<PA:Folder List:>")) {
        Announce(message, message.SysExText, kBrowserHoldMs);
        return;
    }
    bool found = false;
    const bool prelistening = SwitchIsOn(message, u"@Prelisten@", found);
    if (!found) return;
    if (prelistening) {
        const std::u16string cut = PrelistenText(message.SysExText);
        if (cut.empty()) return;
        message.SysExText = cut;
        Announce(message, cut, kBrowserHoldMs);
        return;
    }
    message.SpeakText = CleanStringsWithTags(message.SysExText, 0);
    if (message.SpeakText.empty()) return;
    // Moving through the browser cuts off what is being said at once.
    core::StopSpeech(1, 0);
    message.HoldTime = kBrowserHoldMs;
    Engine().DontSpeakYet = 0;
}

void DeckText(MessageContext& message) {
    const bool quietDuringAutomix = core::WithSettings([](const core::Settings& s) {
        return s.CorvalenDontAnnounceDeckLoadWithAutomix == u"yes";
    });
    if (quietDuringAutomix) {
        bool found = false;
        const bool automix = SwitchIsOn(message, u"@Automix@", found);
        if (!found || automix) return;
    }
    Announce(message, message.SysExText, kDeckHoldMs);
}

}  // namespace

bool HandleBrowserDeckOrStatusText(MessageContext& message) {
    using namespace vdjlink;
    const std::u16string_view header = message.SysExHeader;
    if (header == SPEECHBROWSER) {
        BrowserText(message);
    } else if (header == SPEECHDECK || header == SPEECHLOADEDDECKONE || header == SPEECHLOADEDDECKTWO ||
               header == SPEECHLOADEDDECKTHREE || header == SPEECHLOADEDDECKFOUR) {
        DeckText(message);
    } else if (header == SPEECHSTATUSWS) {
        message.SpeakText = CleanStringsWithTags(message.SysExText, 1);
    } else if (header == SPEECHSTATUSW) {
        Engine().LastSysexCommand.clear();
        message.SpeakText = CleanStringsWithTags(message.SysExText, 1);
    } else {
        return false;
    }
    return true;
}

}  // namespace announce
