// The announcement rules: whether a command's changed value is spoken
// without the user asking, and in which words.
//
// A setting switches each family of announcements on or off; the override
// window lets the controls the user just picked be heard with their family
// off; quiet deadlines silence effect parameters, crossfaders and changes for
// a moment after a related switch; the flood guard lets one effect slider at
// a time be heard; the repeat memory shortens the announcement to the bare
// value while the same control keeps changing; and braille users are spared
// most automatic announcements. The rules only fill the message's
// announcement and hold and the engine's deadlines; the final step speaks.

#include <array>
#include <string>
#include <string_view>

#include "announce/command_lookup.h"
#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/saturating.h"
#include "announce/value_formatters.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"

namespace announce {

namespace {

// The override window stays open this long after each value it lets through.
constexpr std::int64_t kOverrideRearmMs = 3000;
// A slider other than the last one heard is silent within this time of it.
constexpr std::int64_t kSliderWindowMs = 200;
// Decks reporting the same new pad page within this time are announced once,
// and the announcement keeps others back this long.
constexpr std::int64_t kPadPageWindowMs = 500;
constexpr std::int64_t kPadPageHoldMs = 500;

// The records whose values tell the pad page of each deck.
constexpr std::array<std::u16string_view, 4> kDeckPadPageNames = {
    u"@DeckOnePadPageName@", u"@DeckTwoPadPageName@", u"@DeckThreePadPageName@", u"@DeckFourPadPageName@"};

// The switches of the families, read once per message.
struct Families {
    bool AutoBpm, AutoVolume, AutoAnnounceParam, AutoAnnounceFilterParam, AutoCrossfade, AutoLoops, AutoEq;
};

Families ReadFamilies() {
    return core::WithSettings([](const core::Settings& s) {
        return Families{s.AutoBpm,       s.AutoVolume, s.AutoAnnounceParam, s.AutoAnnounceFilterParam,
                        s.AutoCrossfade, s.AutoLoops,  s.AutoEq};
    });
}

std::int64_t NumberOf(std::u16string_view text) { return ReadWholeNumber64(text); }

class RuleChain {
public:
    explicit RuleChain(MessageContext& message)
        : message_(message),
          command_(*message.Command),
          engine_(Engine()),
          now_(platform::NowMs()),
          families_(ReadFamilies()),
          braille_(core::GetBraille() != 0) {}

    void Apply() {
        const std::u16string_view rule = command_.AutoAnnounce;
        const bool windowOpen = now_ < engine_.AutoTempTimer;
        if (rule == vdjlink::AutoBPM && (families_.AutoBpm || windowOpen)) {
            AnnounceWithRepeatShortening();
            Rearm();
        } else if (rule == vdjlink::AutoVolume && (families_.AutoVolume || windowOpen)) {
            AnnounceUnlessBraille();
        } else if (rule == vdjlink::AutoIncrease && NumberOf(message_.OldValue) < NumberOf(Value())) {
            AnnounceUnlessBraille();
        } else if (rule == vdjlink::AutoDecrease && NumberOf(message_.OldValue) > NumberOf(Value())) {
            AnnounceUnlessBraille();
        } else if (rule == vdjlink::AutoOn && IsOff(message_.OldValue) && IsOn(Value())) {
            AnnounceUnlessBraille();
        } else if (rule == vdjlink::AutoOff && IsOn(message_.OldValue) && IsOff(Value())) {
            AnnounceUnlessBraille();
        } else if (rule == vdjlink::AutoParam && (families_.AutoAnnounceParam || windowOpen)) {
            Parameter(u"SliderValue@");
        } else if (rule == vdjlink::AutoFilterParam && (families_.AutoAnnounceFilterParam || windowOpen)) {
            Parameter(u"@FilterLevel");
        } else if (rule == vdjlink::AutoCrossfade && families_.AutoCrossfade) {
            Crossfade();
        } else if (rule == vdjlink::AutoLoops && families_.AutoLoops) {
            AnnounceWithRepeatShortening();
        } else if (rule == vdjlink::AutoEq && families_.AutoEq) {
            if (braille_) {
                message_.SpeakText.clear();
            } else {
                AnnounceWithRepeatShortening();
            }
        } else if (rule == vdjlink::AutoChange) {
            Change();
        } else {
            // No rule speaks the value: it still becomes the last command.
            engine_.LastSysexCommand = command_.SysEx;
            message_.SpeakText.clear();
            Rearm();
        }
    }

private:
    std::u16string Value() const { return command_.Value.Get(); }

    // AutoOn and AutoOff compare with "on" and "off" and with the current
    // language's words, which a switch's value is stored in.
    static bool IsOn(std::u16string_view value) {
        const std::u16string lower = core::ToLower(value);
        return lower == u"on" || lower == core::ToLower(localization::LangOn());
    }
    static bool IsOff(std::u16string_view value) {
        const std::u16string lower = core::ToLower(value);
        return lower == u"off" || lower == core::ToLower(localization::LangOff());
    }

    // A quiet deadline silences while it is now or later.
    bool Passed(std::int64_t deadline) const { return deadline < now_; }

    void Rearm() {
        if (now_ < engine_.AutoTempTimer) engine_.AutoTempTimer = SaturatingAdd(now_, kOverrideRearmMs);
    }

    // The full template the first time, the bare value while the same command
    // keeps reporting.
    void AnnounceWithRepeatShortening() {
        if (command_.SysEx != engine_.LastSysexCommand) {
            engine_.LastSysexCommand = command_.SysEx;
            message_.SpeakText = TemplateForm(command_);
        } else {
            message_.SpeakText = Value();
        }
    }

    void AnnounceUnlessBraille() {
        if (braille_) {
            message_.SpeakText.clear();
            return;
        }
        AnnounceWithRepeatShortening();
        Rearm();
    }

    // ", " and the linked command's template with its value, when it has one.
    void AppendLinkedCommand() {
        if (!command_.LinkedData.starts_with(u'@') || !message_.Table) return;
        const vdjlink::VDJDataEntry* linked = FindCommandByNameNoCase(message_.Table, command_.LinkedData);
        if (linked == nullptr || linked->Value.Get().empty()) return;
        message_.SpeakText += u", " + TemplateForm(*linked);
    }

    void HoldFromDelaySpec() {
        if (!command_.DelaySpec.empty()) message_.HoldTime = NumberOf(command_.DelaySpec);
    }

    std::int64_t DeadlineFromDelaySpec() const {
        return SaturatingAdd(now_, NumberOf(std::u16string_view(command_.DelaySpec).substr(1)));
    }

    // Effect and filter parameters; `sliderMark` names the commands that the
    // flood guard watches.
    void Parameter(std::u16string_view sliderMark) {
        if (!Passed(engine_.DontSpeakParamsYet) || braille_) {
            message_.SpeakText.clear();
            return;
        }
        HoldFromDelaySpec();
        const std::u16string& name = command_.ShowTextCommand;
        if (core::Contains(name, sliderMark)) {
            if (name != engine_.PreviousSliderCommand && now_ < engine_.PreviousSliderTimer) {
                message_.SpeakText.clear();
                engine_.PreviousSliderTimer = SaturatingAdd(now_, kSliderWindowMs);
                return;
            }
            engine_.PreviousSliderTimer = SaturatingAdd(now_, kSliderWindowMs);
            engine_.PreviousSliderCommand = name;
        }
        if (command_.SysEx != engine_.LastSysexCommand) {
            engine_.LastSysexCommand = command_.SysEx;
            message_.SpeakText = TemplateForm(command_);
            AppendLinkedCommand();
        } else {
            message_.SpeakText = Value();
        }
        Rearm();
    }

    void Crossfade() {
        if (!Passed(engine_.DontSpeakCrossfadesYet) || braille_) {
            message_.SpeakText.clear();
            return;
        }
        if (!command_.DelaySpec.empty()) {
            if (command_.DelaySpec.front() == u'C') {
                engine_.DontSpeakChangesYet = DeadlineFromDelaySpec();
            } else {
                HoldFromDelaySpec();
            }
        }
        AnnounceWithRepeatShortening();
    }

    static bool IsDeckPadPageName(std::u16string_view name) {
        for (std::u16string_view deck : kDeckPadPageNames) {
            if (name == deck) return true;
        }
        return false;
    }

    // Whether the previous message was a value of one of the decks' pad pages.
    bool PreviousWasDeckPadPage() const {
        if (!message_.Table) return false;
        for (std::u16string_view deck : kDeckPadPageNames) {
            const vdjlink::VDJDataEntry* record = vdjlink::FindCommandByName(*message_.Table, deck);
            if (record != nullptr && record->SysEx == engine_.LastMidiHeader) return true;
        }
        return false;
    }

    void Change() {
        // Several decks reporting the same new pad page one after another are
        // announced once, for all decks.
        const std::u16string value = Value();
        if (IsDeckPadPageName(command_.ShowTextCommand) && PreviousWasDeckPadPage() &&
            now_ - engine_.LastMidiCommandTime < kPadPageWindowMs && value == engine_.LastMidiText) {
            core::StopSpeech(0, 0);
            message_.SpeakText = localization::LangPadPageSetTo() + u" " + value;
            message_.HoldTime = kPadPageHoldMs;
            return;
        }
        if (!Passed(engine_.DontSpeakChangesYet)) {
            message_.SpeakText.clear();
            return;
        }
        if (command_.DataType == vdjlink::DataType_Switch) {
            message_.SpeakText = TemplateForm(command_);
        } else {
            AnnounceWithRepeatShortening();
        }
        if (!command_.DelaySpec.empty()) {
            const char16_t kind = command_.DelaySpec.front();
            if (kind == u'P') {
                engine_.DontSpeakParamsYet = DeadlineFromDelaySpec();
            } else if (kind == u'X') {
                engine_.DontSpeakCrossfadesYet = DeadlineFromDelaySpec();
            } else {
                HoldFromDelaySpec();
            }
        }
        AppendLinkedCommand();
    }

    MessageContext& message_;
    const vdjlink::VDJDataEntry& command_;
    AnnouncementState& engine_;
    const std::int64_t now_;
    const Families families_;
    const bool braille_;
};

}  // namespace

bool ApplyWarningShortcut(MessageContext& message) {
    const vdjlink::VDJDataEntry& command = *message.Command;
    if (command.AutoAnnounce != vdjlink::WarningNotifications) return false;
    if (!core::WithSettings([](const core::Settings& s) { return s.WarningNotifications; })) return false;
    command.Value.Set(message.SysExText);
    message.SpeakText = message.SysExText.empty() ? std::u16string() : TemplateForm(command);
    return true;
}

void ApplyAnnouncementRules(MessageContext& message) { RuleChain(message).Apply(); }

}  // namespace announce
