#include "vdjlink/command_table.h"

#include <utility>

#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "vdjlink/builtin_commands.h"
#include "vdjlink/command_build.h"
#include "vdjlink/custom_commands.h"

namespace vdjlink {
namespace {

constexpr bool kTraceSetupCommandData = false;

core::Published<CommandTable>& TableInForce() {
    static auto* table = new core::Published<CommandTable>();
    return *table;
}

constexpr std::u16string_view kSysExPrefix = u"F0213F001";
constexpr std::u16string_view kStartFrame = u"<!-- Start Preset Commands -->\r\n";
constexpr std::u16string_view kEndFrame = u"<!-- End Preset Commands -->\r\n";

// A message holds at most what the one MIDI input buffer of 4096 bytes takes
// with its six header bytes and the end byte; no command reserves more.
constexpr int kMostReservedChars = 4096 - 7;

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The number that `TotalChars` starts with; 0 when it does not start with a
// digit. Larger numbers than one message can carry count as that limit.
int ReservedChars(std::u16string_view totalChars) {
    int n = 0;
    for (const char16_t c : totalChars) {
        if (c < u'0' || c > u'9') break;
        n = n * 10 + (c - u'0');
        if (n > kMostReservedChars) return kMostReservedChars;
    }
    return n;
}

std::u16string EscapeXml(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// "SPEECH" + the name without its "@", as VirtualDJ's files name the output.
std::u16string OutputName(std::u16string_view command) {
    return u"SPEECH" + EscapeXml(core::ReplaceAll(command, u"@", u""));
}

// The settings that the script-variable commands start with.
struct ScriptVariables {
    std::u16string swdeckselect, numrowmode, numpadmode, PageKeyMode, micmode, metronome;
};

}  // namespace

// ---- SharedText ---------------------------------------------------------

SharedText::SharedText() = default;
SharedText::SharedText(std::u16string text) : value_(std::move(text)) {}
SharedText::SharedText(const char16_t* text) : value_(std::u16string(text)) {}
SharedText::SharedText(const SharedText& other) : value_(other.value_.Get()) {}

SharedText& SharedText::operator=(const SharedText& other) {
    if (this != &other) value_.Publish(other.value_.Get());
    return *this;
}

std::u16string SharedText::Get() const { return *value_.Get(); }

void SharedText::Set(std::u16string text) const { value_.Set(std::move(text)); }

// ---- Ids and lines ------------------------------------------------------

int NextCommandId(int id) {
    ++id;
    // The low byte of a header stays MIDI data: after 0x?7F comes the next
    // high digit, but 0xF80 is left as the first id past the end.
    if ((id & 0xFF) == 0x80 && id < 0xF80) id = (id & 0xF00) + 0x100;
    return id;
}

std::u16string SysExForCommandId(int id) {
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string sysEx(kSysExPrefix);
    sysEx += kHex[(id >> 8) & 0xF];
    sysEx += kHex[(id >> 4) & 0xF];
    sysEx += kHex[id & 0xF];
    return sysEx;
}

std::u16string DeviceLine(const VDJDataEntry& command) {
    std::u16string sysEx = command.SysEx;
    const int chars = ReservedChars(command.TotalChars);
    sysEx.reserve(sysEx.size() + 2 * static_cast<std::size_t>(chars) + 2);
    for (int i = 0; i < chars; ++i) sysEx += u"20";
    sysEx += u"F7";
    return u"\t<text sysex=\"" + sysEx + u"\" offset=\"" + core::NumberToText(command.SysEx.size() / 2) +
           u"\" size=\"" + command.TotalChars + u"\" encoding=\"ascii\" name=\"" + OutputName(command.ShowTextCommand) +
           u"\" scroll=\"no\"/>";
}

std::u16string MapperLine(const VDJDataEntry& command) {
    return u"\t<map value=\"" + OutputName(command.ShowTextCommand) + u"\" action=\"" + command.VDJScript + u"\" />";
}

// ---- The table being built ----------------------------------------------

bool CommandBuild::Append(VDJDataEntry command) {
    const int id = NextCommandId(lastId);
    if (id > kLastCommandId) {
        lastId = kLastCommandId;  // stays past the end: the next call refuses too
        return false;
    }
    lastId = id;
    command.SysEx = SysExForCommandId(id);
    positionByName.emplace(command.ShowTextCommand, static_cast<std::uint32_t>(commands.size()));
    commands.push_back(std::move(command));
    return true;
}

VDJDataEntry* CommandBuild::Find(std::u16string_view name) {
    const auto it = positionByName.find(std::u16string(name));
    return it == positionByName.end() ? nullptr : &commands[it->second];
}

void ShowMaximumCommandsReached(KeptBoxes* kept) {
    ShowOrKeepBox(kept, localization::LangError(), localization::LangMaximumCommandsReached(), platform::kIconError);
}

// ---- Publishing and lookups ---------------------------------------------

std::shared_ptr<const CommandTable> CommandData() { return TableInForce().Get(); }

void PublishCommandTable(std::shared_ptr<const CommandTable> table) {
    if (table) TableInForce().Publish(std::move(table));
}

std::shared_ptr<const CommandTable> MakeCommandTable(std::vector<VDJDataEntry> commands) {
    auto table = std::make_shared<CommandTable>();
    std::size_t deviceSize = 0, mapperSize = 0;
    std::vector<std::u16string> deviceLines, mapperLines;
    deviceLines.reserve(commands.size());
    mapperLines.reserve(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const VDJDataEntry& command = commands[i];
        deviceLines.push_back(DeviceLine(command));
        mapperLines.push_back(MapperLine(command));
        deviceSize += deviceLines.back().size() + 2;
        mapperSize += mapperLines.back().size() + 2;
        table->positionByName.emplace(command.ShowTextCommand, static_cast<std::uint32_t>(i));
        if (command.SysEx.size() == 12 && command.SysEx.starts_with(kSysExPrefix)) {
            const int id = (HexDigit(command.SysEx[9]) << 8) | (HexDigit(command.SysEx[10]) << 4) |
                           HexDigit(command.SysEx[11]);
            if (id > 0 && id < static_cast<int>(table->positionById.size()) && table->positionById[id] < 0)
                table->positionById[id] = static_cast<std::int32_t>(i);
        }
    }
    table->PresetDeviceText.reserve(deviceSize);
    table->PresetMapperText.reserve(mapperSize);
    for (const std::u16string& line : deviceLines) table->PresetDeviceText += line + u"\r\n";
    for (const std::u16string& line : mapperLines) table->PresetMapperText += line + u"\r\n";
    table->VDJData = std::move(commands);
    return table;
}

const VDJDataEntry* FindCommandBySysEx(const CommandTable& table, std::u16string_view sysEx) {
    if (sysEx.size() != 12 || !sysEx.starts_with(kSysExPrefix)) return nullptr;
    const int high = HexDigit(sysEx[9]), middle = HexDigit(sysEx[10]), low = HexDigit(sysEx[11]);
    if (high < 0 || middle < 0 || low < 0) return nullptr;
    const std::int32_t position = table.positionById[(high << 8) | (middle << 4) | low];
    return position < 0 ? nullptr : &table.VDJData[static_cast<std::size_t>(position)];
}

const VDJDataEntry* FindCommandByName(const CommandTable& table, std::u16string_view name) {
    const auto it = table.positionByName.find(std::u16string(name));
    return it == table.positionByName.end() ? nullptr : &table.VDJData[it->second];
}

std::u16string PresetDeviceText() { return CommandData()->PresetDeviceText; }
std::u16string PresetMapperText() { return CommandData()->PresetMapperText; }

// ---- The build ----------------------------------------------------------

bool SetupCommandData(KeptBoxes* kept) {
    const core::ProcedureTrace trace(kTraceSetupCommandData, u"SetupCommandData");
    const std::u16string docs = core::GetVDJDocsPath();
    CommandBuild build;
    build.kept = kept;
    build.commands.reserve(BuiltInCommandData().size() + 16);

    for (const BuiltInCommandRecord& record : BuiltInCommandData()) {
        build.Append({.ShowTextCommand = record.ShowTextCommand,
                      .Value = record.DefaultValue,
                      .LinkedData = record.LinkedData,
                      .DataType = record.DataType,
                      .AutoAnnounce = record.AutoAnnounce,
                      .SpeakTextString = record.SpeakTextString,
                      .TotalChars = record.TotalChars,
                      .VDJScript = record.VDJScript,
                      .DefaultValue = record.DefaultValue,
                      .DelaySpec = record.DelaySpec,
                      .SkipTranslation = static_cast<std::uint8_t>(record.SpeakTextString == u"@@" ? 1 : 0),
                      .BuiltInSpeakTextString = record.SpeakTextString});
    }

    // The user's own commands, in their stored order. Those that would get
    // no valid id stay in the settings but out of the table.
    const std::vector<core::UserSpeechCommand> user =
        core::WithSettings([](const core::Settings& s) { return s.UserSpeechCommands; });
    bool limitShown = false;
    for (const core::UserSpeechCommand& stored : user) {
        const bool added = build.Append({.ShowTextCommand = u"@" + stored.ShowTextCommand + u"@",
                                         .DataType = stored.DataType,
                                         .AutoAnnounce = stored.AutoAnnounce,
                                         .SpeakTextString = stored.SpeakTextString,
                                         .TotalChars = stored.TotalChars,
                                         .VDJScript = stored.VDJScript,
                                         .SkipTranslation = 1,
                                         .IsCustomCommand = 1});
        if (!added && !limitShown) {
            ShowMaximumCommandsReached(kept);
            limitShown = true;
        }
    }

    // Without VirtualDJ's documents folder there is no custom command file;
    // nothing is written anywhere else.
    if (!docs.empty()) {
        const std::u16string defaultFile = EnsureDefaultCustomCommandFile(docs);
        ImportCustomCommands(build, defaultFile);
        for (const std::u16string& file : CustomMapperCommandFiles(docs)) ImportCustomCommands(build, file);
    }

    const ScriptVariables vars = core::WithSettings([](const core::Settings& s) {
        return ScriptVariables{s.swdeckselect, s.numrowmode, s.numpadmode, s.PageKeyMode, s.micmode, s.metronome};
    });
    const std::pair<std::u16string_view, const std::u16string*> seeds[] = {
        {u"swdeckselect", &vars.swdeckselect}, {u"numrowmode", &vars.numrowmode}, {u"numpadmode", &vars.numpadmode},
        {u"PageKeyMode", &vars.PageKeyMode},   {u"micmode", &vars.micmode},       {u"metronome", &vars.metronome},
    };
    for (VDJDataEntry& entry : build.commands) {
        if (entry.DataType != DataType_VDJScriptVarible) continue;
        for (const auto& [name, value] : seeds)
            if (entry.ShowTextCommand == name) entry.Value = *value;
    }

    const std::size_t count = build.commands.size();
    std::shared_ptr<const CommandTable> table = MakeCommandTable(std::move(build.commands));
    // Each generated text with its framing lines must be more than 100
    // characters long.
    const std::size_t frame = kStartFrame.size() + kEndFrame.size();
    const bool built = count > 10 && table->PresetDeviceText.size() + frame > 100 &&
                       table->PresetMapperText.size() + frame > 100;
    core::DebugLog(kTraceSetupCommandData, [&] { return u"    Commands: " + core::NumberToText(count); });
    PublishCommandTable(std::move(table));
    return built;
}

}  // namespace vdjlink
