#include "vdjsettings/value_chooser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "announce/value_formatters.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "vdjsettings/option_tags.h"

namespace vdjsettings {

namespace {

constexpr int kFontInterface = 1;

bool IsTalkover(const SettingEntry& entry) {
    return entry.kind == SettingKind::Corvalen && (entry.name == u"talkoverLevel" || entry.name == u"talkoverTime");
}

std::int64_t TalkoverMaximum(const SettingEntry& entry) { return entry.name == u"talkoverLevel" ? 100 : 10000; }

std::u16string WithoutTrailingSeparator(std::u16string_view path) {
    if (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
    return std::u16string(path);
}

}  // namespace

std::u16string ShownOptionValue(std::u16string_view raw) {
    static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    std::u16string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        bool decoded = false;
        if (raw[i] == u'&') {
            for (const auto& [entity, c] : kEntities) {
                if (raw.substr(i).starts_with(entity)) {
                    out += c;
                    i += entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) out += raw[i++];
    }
    return out;
}

std::u16string EscapeApostrophes(std::u16string_view text) { return core::ReplaceAll(text, u"'", u"&apos;"); }

std::u16string StoredOptionValue(std::u16string_view shown) {
    std::u16string out;
    out.reserve(shown.size() + shown.size() / 8);
    for (const char16_t c : shown) {
        if (c == u'&') out += u"&amp;";
        else if (c == u'<') out += u"&lt;";
        else if (c == u'\'') out += u"&apos;";
        else out += c;
    }
    return out;
}

std::int64_t ReadTypedWholeNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == u'%') {
        base = 2;
        ++i;
    }
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0 || digit >= base) break;
        value = value > (kLimit - digit) / base ? kLimit : value * base + digit;
    }
    if (negative) return value >= kLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(value);
    return value >= kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

std::u16string TwoDecimals(double value) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return core::FromUtf8(std::string_view(buffer, written.ptr - buffer));
}

ChooserQuestion QuestionFor(const SettingEntry& entry) {
    switch (entry.kind) {
        case SettingKind::Percent:
        case SettingKind::Numeric:
        case SettingKind::Float:
        case SettingKind::String: return ChooserQuestion::Input;
        case SettingKind::Path: return ChooserQuestion::Folder;
        case SettingKind::File: return ChooserQuestion::File;
        case SettingKind::Corvalen: return IsTalkover(entry) ? ChooserQuestion::Input : ChooserQuestion::List;
        case SettingKind::ValueList: return ChooserQuestion::List;
    }
    return ChooserQuestion::None;
}

InputPrompt InputPromptFor(const SettingEntry& entry, std::u16string_view current) {
    InputPrompt prompt;
    switch (entry.kind) {
        case SettingKind::Percent:
            prompt.message = localization::LangInput0to100();
            prompt.defaultText = announce::ReformatNumeric(current);
            break;
        case SettingKind::Numeric:
        case SettingKind::Float:
            prompt.message = localization::LangEnterNewValueFor() + u" " + entry.name + u", " +
                             localization::LangDefaultValueIs() + u" " + std::u16string(entry.Extra(0));
            prompt.defaultText = current;
            break;
        case SettingKind::String:
            prompt.message = localization::LangEnterNewValueFor() + u" " + entry.name;
            if (!IsSecretOption(entry.name)) prompt.defaultText = current;  // a secret is never shown
            break;
        case SettingKind::Corvalen:
            prompt.message =
                entry.name == u"talkoverLevel" ? localization::LangInput0to100() : localization::LangInputTimeinMS();
            prompt.defaultText = current;
            break;
        default: break;
    }
    return prompt;
}

bool AsksToClear(const SettingEntry& entry, std::u16string_view answer, std::u16string_view current) {
    return entry.kind == SettingKind::Path && answer.empty() && !current.empty();
}

ChooserResult ConvertChooserAnswer(const SettingEntry& entry, std::u16string_view answer, std::u16string_view current,
                                   bool clearConfirmed) {
    ChooserResult result{std::u16string(current), false};
    switch (entry.kind) {
        case SettingKind::Percent: {
            if (answer.empty()) break;
            const std::u16string fraction = announce::ReformatPercent(answer);
            if (fraction == u"-1") break;
            const float x = announce::ReadDecimalValue(fraction);
            if (x == announce::ReadDecimalValue(current)) break;
            result.value = TwoDecimals(x);
            break;
        }
        case SettingKind::Numeric: {
            if (answer.empty()) break;
            const std::int64_t n = ReadTypedWholeNumber(answer);
            if (n < -999999 || n > 999999) break;
            result.value = core::NumberToText(n);
            break;
        }
        case SettingKind::Float: {
            if (answer.empty()) break;
            const float x = announce::ReadDecimalValue(answer);
            if (!(x >= -999999.0f && x <= 999999.0f)) break;  // also not a number
            result.value = TwoDecimals(x);
            break;
        }
        case SettingKind::String:
            if (!answer.empty()) result.value = answer;
            break;
        case SettingKind::Path:
            if (!answer.empty()) {
                result.value = answer;
            } else if (current.empty()) {
                result.value = entry.Extra(0) == kEntryTerminator ? u"" : std::u16string(entry.Extra(0));
            } else if (clearConfirmed) {
                result.value.clear();
            }
            result.value = WithoutTrailingSeparator(result.value);
            break;
        case SettingKind::File:
            if (!answer.empty()) {
                result.value = answer;
            } else if (current.empty()) {
                result.value = entry.Extra(0) == kEntryTerminator ? u"" : std::u16string(entry.Extra(0));
            }
            break;
        case SettingKind::Corvalen: {
            if (!IsTalkover(entry) || core::Trim(answer, u" \t").empty()) break;
            const std::int64_t n = ReadTypedWholeNumber(answer);
            if (n < 0 || n > TalkoverMaximum(entry)) break;
            result.value = core::NumberToText(n);
            result.accepted = true;
            break;
        }
        case SettingKind::ValueList: break;
    }
    return result;
}

namespace {

std::u16string AskTyped(const SettingEntry& entry, std::u16string_view current) {
    switch (QuestionFor(entry)) {
        case ChooserQuestion::Input: {
            const InputPrompt prompt = InputPromptFor(entry, current);
            const std::u16string answer = platform::InputBox(u"", prompt.message, prompt.defaultText);
            const ChooserResult result = ConvertChooserAnswer(entry, answer, current);
            if (result.accepted) {
                core::WithSettings([&](core::Settings& s) {
                    (entry.name == u"talkoverLevel" ? s.TalkoverLevel : s.TalkoverTime) = result.value;
                });
            }
            return result.value;
        }
        case ChooserQuestion::Folder: {
            const std::u16string_view fallback = entry.Extra(0) == kEntryTerminator ? u"" : entry.Extra(0);
            const std::u16string answer =
                platform::FolderChooser(u"Select path for " + entry.name, current.empty() ? fallback : current);
            bool clear = false;
            if (AsksToClear(entry, answer, current)) {
                clear = platform::ShowMessageBox(localization::LangFYI(), localization::LangClearorKeepDefaultValue(),
                                                 platform::kBoxYesNo) == platform::kAnswerYes;
            }
            return ConvertChooserAnswer(entry, answer, current, clear).value;
        }
        case ChooserQuestion::File: {
            const std::u16string_view defaultFile = entry.Extra(0) == kEntryTerminator ? u"" : entry.Extra(0);
            const std::u16string_view patterns = entry.Extra(1) == kEntryTerminator ? u"" : entry.Extra(1);
            const std::u16string answer = platform::OpenFileChooser(
                u"Select file for " + entry.name, current.empty() ? defaultFile : current, patterns, 0);
            return ConvertChooserAnswer(entry, answer, current).value;
        }
        default: return std::u16string(current);
    }
}

// The list's selected value, or the current value when none is selected.
std::u16string SelectedOrCurrent(std::u16string_view current) {
    if (platform::GetControlState(kValueList) < 0) return std::u16string(current);
    return platform::GetControlText(kValueList);
}

void Speak(std::u16string_view text) { core::Speak(text, 1, u""); }

}  // namespace

std::u16string ChooseOptionValue(std::u16string_view name, std::u16string_view current, std::intptr_t owner) {
    platform::WindowLayout layout;
    layout.number = kValueWindow;
    layout.title = u"Select new setting value for " + std::u16string(name);
    layout.width = 400;
    layout.height = 300;
    layout.flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred;
    layout.ownerHandle = owner;
    const bool open = platform::OpenWindow(layout);
    if (open) {
        platform::CreateControl(kValueWindow, {.number = kValueList, .kind = platform::ControlKind::ListBox, .x = 10,
                                               .y = 10, .width = 380, .height = 230, .text = {},
                                               .name = layout.title});
        platform::SetControlFont(kValueList, kFontInterface);
        platform::CreateControl(kValueWindow, {kValueDone, platform::ControlKind::Button, 10, 248, 380, 40, u"Done"});
        platform::SetControlFont(kValueDone, kFontInterface);
        for (int key : {platform::kKeyReturn, platform::kKeyEscape, platform::kKeyF1, platform::kKeySpace}) {
            platform::AddShortcut(kValueWindow, key, 0, key);
        }
    }

    const SettingEntry* entry = FindSettingEntry(name);
    if (entry == nullptr) {
        platform::CloseWindow(kValueWindow);
        return u"";
    }
    if (QuestionFor(*entry) != ChooserQuestion::List) {
        std::u16string result = AskTyped(*entry, current);
        platform::CloseWindow(kValueWindow);
        return result;
    }
    if (!open) return std::u16string(current);

    for (std::u16string_view value : entry->Values()) platform::AddItem(kValueList, value);
    platform::SetFocusedControl(kValueList);
    const bool help = core::WithSettings([](core::Settings& s) {
        return std::exchange(s.SWSpeechOptionsValueWindowHelp, false);
    });
    if (help) {
        Speak(localization::LangOptionsWindowValueF1p1() + u" " + std::u16string(name) + u", " +
              localization::LangOptionsWindowValueF1p2());
    }

    std::u16string result;
    for (bool settled = false; !settled;) {
        const platform::Event event = platform::WaitEvent();
        switch (event.kind) {
            case platform::EventKind::Menu:
                if (event.object == platform::kKeyReturn || event.object == platform::kKeySpace) {
                    const int focus = platform::FocusedControl();
                    if (focus == kValueList || focus == kValueDone) {
                        result = SelectedOrCurrent(current);
                        settled = true;
                    }
                } else if (event.object == platform::kKeyEscape) {
                    result = current;
                    settled = true;
                } else if (event.object == platform::kKeyF1) {
                    Speak(localization::LangOptionsWindowValueHelpp2() + u" " + std::u16string(name) + u". " +
                          localization::LangOptionsWindowValueHelpp1());
                }
                break;
            case platform::EventKind::Control:
                if ((event.object == kValueList && event.type == platform::kEventLeftDoubleClick) ||
                    (event.object == kValueDone && event.type == platform::kEventLeftClick)) {
                    result = SelectedOrCurrent(current);
                    settled = true;
                }
                break;
            case platform::EventKind::CloseWindow:
                if (event.window != kValueWindow) break;  // another window's request
                result = current;
                settled = true;
                break;
            default: break;
        }
    }
    platform::CloseWindow(kValueWindow);
    return result;
}

std::u16string OpenSettingsValueSelectionPanel(std::u16string_view name, std::u16string_view current,
                                               std::intptr_t owner) {
    return EscapeApostrophes(ChooseOptionValue(name, current, owner));
}

}  // namespace vdjsettings
