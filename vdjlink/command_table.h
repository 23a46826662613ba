// The command table: every command that VirtualDJ reports through the mapper.
//
// The table is an ordered list of records: the built-in commands first, in the
// order of the built-in table, then the user's speech commands, then the
// commands of custom command files. It is built on the GUI thread and read by
// the announcement engine on the MIDI callback thread; a change of language
// does not rebuild it but replaces the speech templates of its records in
// place, so a template is held in a `SharedText` that the engine always reads
// whole (the old text or the new one, never a part of either).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vdjlink {

// A text that one thread may replace while another reads it. Copies take the
// text as it stands at that moment.
class SharedText {
public:
    SharedText();
    SharedText(std::u16string text);  // NOLINT: a text converts implicitly
    SharedText(const char16_t* text);  // NOLINT
    SharedText(const SharedText& other);
    SharedText& operator=(const SharedText& other);

    std::u16string Get() const;
    void Set(std::u16string text);

    friend bool operator==(const SharedText& a, std::u16string_view b) { return a.Get() == b; }

private:
    std::atomic<std::shared_ptr<const std::u16string>> value_;
};

// One command of the table.
struct VDJDataEntry {
    std::u16string ShowTextCommand;  // "@" + name + "@", such as "@SelectedDeck@"
    std::u16string DataType;
    std::u16string AutoAnnounce;
    SharedText SpeakTextString;      // speech template, "@@" where the value goes
    std::u16string TotalChars;
    std::u16string VDJScript;
    // 1: the template is never translated (a built-in template of exactly
    // "@@", a user speech command, a command of a custom command file).
    std::uint8_t SkipTranslation = 0;
    // The built-in English template of a built-in command; every translation
    // starts from it, so no template of an earlier language survives a change
    // of language. Empty for user and custom-file commands.
    std::u16string BuiltInSpeakTextString;
};

// The command table, built by the VirtualDJ link at start and when the user's
// speech commands change.
extern std::vector<VDJDataEntry> VDJData;

// The user's own speech commands are kept with the settings, which load and
// save them: core::Settings::UserSpeechCommands (core/settings.h), records of
// the six fields the user sets. The command table makes records of them when
// it is built.

}  // namespace vdjlink
