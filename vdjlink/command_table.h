// The command table: every VirtualDJ value that the program watches, and how
// each one is spoken.
//
// Each command is a VirtualDJ script whose text result VirtualDJ sends in a
// System Exclusive message with a header of its own. The table holds the
// built-in commands first, in the order of the built-in table, then the
// user's speech commands, then the commands of the custom command files. It
// is built on the GUI thread at start and again when the user's speech
// commands change.
//
// A build makes a whole new table aside and then publishes it in one step.
// The announcement engine takes the table in force once per message and keeps
// it to the end of that message, so no message ever meets a half-built table
// and a rebuild never waits for a message being handled. Values received
// before a rebuild stay with the old table.
//
// After publishing only two fields of a command change: the value that the
// engine stores (`Value`, MIDI thread) and the speech template that a change
// of language replaces (`SpeakTextString`, GUI thread). Both are `SharedText`,
// which a reader always sees whole.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/published.h"
#include "vdjlink/kept_boxes.h"

namespace vdjlink {

// A text that one thread may replace while another reads it. Copies take the
// text as it stands at that moment. Replacing is allowed through a const
// reference: the text is the one part of a published command that changes.
class SharedText {
public:
    SharedText();
    SharedText(std::u16string text);  // NOLINT: a text converts implicitly
    SharedText(const char16_t* text);  // NOLINT
    SharedText(const SharedText& other);
    SharedText& operator=(const SharedText& other);

    std::u16string Get() const;
    void Set(std::u16string text) const;

    friend bool operator==(const SharedText& a, std::u16string_view b) { return a.Get() == b; }

private:
    mutable core::Published<std::u16string> value_;
};

// How a received value is formatted before it is stored and spoken. An empty
// type speaks the value as received.
inline constexpr std::u16string_view DataType_Level = u"DataType_Level";
inline constexpr std::u16string_view DataType_LeftRight = u"DataType_LeftRight";
inline constexpr std::u16string_view DataType_Switch = u"DataType_Switch";
inline constexpr std::u16string_view DataType_MinusPlusCenter = u"DataType_MinusPlusCenter";
inline constexpr std::u16string_view DataType_Key = u"DataType_Key";
inline constexpr std::u16string_view DataType_Time = u"DataType_Time";
inline constexpr std::u16string_view DataType_VDJScriptVarible = u"DataType_VDJScriptVarible";
inline constexpr std::u16string_view DataType_DebugOutput = u"DataType_DebugOutput";

// The rule by which a changed value is spoken without being asked for. An
// empty rule never speaks unasked.
inline constexpr std::u16string_view AutoChange = u"AutoChange";
inline constexpr std::u16string_view AutoVolume = u"AutoVolume";
inline constexpr std::u16string_view AutoEq = u"AutoEq";
inline constexpr std::u16string_view AutoBPM = u"AutoBPM";
inline constexpr std::u16string_view AutoParam = u"AutoParam";
inline constexpr std::u16string_view AutoFilterParam = u"AutoFilterParam";
inline constexpr std::u16string_view AutoCrossfade = u"AutoCrossfade";
inline constexpr std::u16string_view AutoLoops = u"AutoLoops";
inline constexpr std::u16string_view AutoIncrease = u"AutoIncrease";
inline constexpr std::u16string_view AutoDecrease = u"AutoDecrease";
inline constexpr std::u16string_view AutoOn = u"AutoOn";
inline constexpr std::u16string_view AutoOff = u"AutoOff";
inline constexpr std::u16string_view WarningNotifications = u"WarningNotifications";

// One command of the table.
struct VDJDataEntry {
    // The command's name: "@" + word + "@" ("@SelectedDeck@"); the eight
    // built-in script-variable commands have bare names ("swdeckselect").
    std::u16string ShowTextCommand{};
    // Header of the command's value messages: "F0213F001" + its id in three
    // upper-case hexadecimal digits.
    std::u16string SysEx{};
    // The last value received, as the announcement engine formatted it.
    SharedText Value{};
    // Name of a command spoken together with this one, or "".
    std::u16string LinkedData{};
    std::u16string DataType{};      // one of the DataType_ values, or ""
    std::u16string AutoAnnounce{};  // one of the rules above, or ""
    // Speech template; "@@" stands for the value.
    SharedText SpeakTextString{};
    // Decimal number of characters that VirtualDJ reserves for the value.
    std::u16string TotalChars{};
    // The VirtualDJ script, in the form it takes inside an XML attribute
    // (every double quote written "&quot;").
    std::u16string VDJScript{};
    // What `Value` starts with and returns to when the link ends.
    std::u16string DefaultValue{};
    // Quiet period after the command: "P", "X" or "C" and milliseconds, or
    // bare milliseconds.
    std::u16string DelaySpec{};
    // 1: a change of language leaves the template alone and the language
    // export does not list it.
    std::uint8_t SkipTranslation = 0;
    // 0 for built-in commands, 1 for user and custom-file commands.
    std::uint8_t IsCustomCommand = 0;
    // The English template that every translation starts from, so that no
    // template of an earlier language survives a change of language. Empty
    // for user and custom-file commands, which are never translated.
    std::u16string BuiltInSpeakTextString{};
};

// One built table with what was generated from it.
struct CommandTable {
    // The commands in table order.
    std::vector<VDJDataEntry> VDJData;
    // One device-definition line and one mapper line per command, in table
    // order, each ended by CR LF; VirtualDJ's files are written from these,
    // so they always match the table that value messages are matched with.
    std::u16string PresetDeviceText;
    std::u16string PresetMapperText;

    // Lookups, filled when the table is made: the position of the command
    // with each id (-1 for none), and the first position of each name.
    std::array<std::int32_t, 0x1000> positionById = [] {
        std::array<std::int32_t, 0x1000> none;
        none.fill(-1);
        return none;
    }();
    std::unordered_map<std::u16string, std::uint32_t> positionByName;
};

// Ids: 0x101 to 0x17F, then 0x?00 to 0x?7F for every high digit 2 to F, so
// both header bytes after the fixed prefix stay below 0x80. 1919 in all.
inline constexpr int kFirstCommandId = 0x101;
inline constexpr int kLastCommandId = 0xF7F;

// The id after `id` (start from 0x100). Past 0xF7F it gives 0xF80, which no
// command may take.
int NextCommandId(int id);

// "F0213F001" followed by the id in three upper-case hexadecimal digits.
std::u16string SysExForCommandId(int id);

// Builds the command table from the built-in commands, the user's speech
// commands (core::Settings::UserSpeechCommands) and the custom command files
// in VirtualDJ's documents folder (core::GetVDJDocsPath), and publishes it.
// True when the table was built (more than 10 commands and both generated
// texts present). Runs on the GUI thread; a custom command file with bad
// lines, and commands past the last id, show their message boxes while the
// build runs, or, with `kept`, add them to it in order for the caller to show
// (see vdjlink/kept_boxes.h).
bool SetupCommandData(KeptBoxes* kept = nullptr);

// The table in force; an empty one before the first build. Keep the pointer
// for as long as the work on one table lasts (the engine: one message).
std::shared_ptr<const CommandTable> CommandData();

// Makes the lookups and the two generated texts of a table holding the
// given commands, and publishes it in place of the table in force (tests and
// the build use it).
std::shared_ptr<const CommandTable> MakeCommandTable(std::vector<VDJDataEntry> commands);
void PublishCommandTable(std::shared_ptr<const CommandTable> table);

// The command whose `SysEx` is the given header, or nullptr. Constant time.
const VDJDataEntry* FindCommandBySysEx(const CommandTable& table, std::u16string_view sysEx);

// The first command of the given name (compared exactly), or nullptr.
const VDJDataEntry* FindCommandByName(const CommandTable& table, std::u16string_view name);

// The generated device-definition and mapper lines of the table in force.
std::u16string PresetDeviceText();
std::u16string PresetMapperText();

// One command's device-definition line and mapper line, without line end.
std::u16string DeviceLine(const VDJDataEntry& command);
std::u16string MapperLine(const VDJDataEntry& command);

}  // namespace vdjlink
