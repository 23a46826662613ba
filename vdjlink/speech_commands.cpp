#include "vdjlink/speech_commands.h"

#include <atomic>
#include <mutex>

#include "core/diagnostics.h"
#include "core/gui_thread_work.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "localization/command_templates.h"
#include "vdjlink/link_services.h"
#include "vdjlink/vdj_files.h"

namespace vdjlink {

const std::array<AnnounceKindChoice, 7> kAnnounceKindChoices = {{
    {u"Manual", u""},
    {u"Automatically When Script value changes", AutoChange},
    {u"Automatically When Script value changes and auto Announce Volume is enabled.", AutoVolume},
    {u"Automatically When Script value changes and auto Announce EQ is enabled.", AutoEq},
    {u"Automatically When Script value changes and auto Announce Crossfade is enabled.", AutoCrossfade},
    {u"Automatically When Script value changes and auto Announce BPM is enabled.", AutoBPM},
    {u"Automatically When Script value changes and auto Announce Parameters is enabled.", AutoParam},
}};

const std::array<ReturnTypeChoice, 7> kReturnTypeChoices = {{
    {u"As Recieved (No Processing)", u"", u"100"},
    {u"Switch State ", DataType_Switch, u"5"},
    {u"Parameter Value (Volume, Level etc.)", DataType_Level, u"10"},
    {u"Left / Right Value (Crossfade, Balance etc.)", DataType_LeftRight, u"10"},
    {u"Time Format (Hour:Min:Sec.)", DataType_Time, u"20"},
    {u"Key Value", DataType_Key, u"10"},
    {u"Minus / Plus Value (EQ, Filter Etc.)", DataType_MinusPlusCenter, u"10"},
}};

namespace {

constexpr bool kTraceApplyUserCommandChanges = true;

std::atomic<int> g_rebuildGeneration{0};

std::u16string LineBreaksToBlanks(std::u16string_view text) {
    std::u16string result = core::ReplaceAll(text, u"\r\n", u" ");
    for (char16_t& c : result) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    return result;
}

}  // namespace

int AnnounceKindIndex(std::u16string_view autoAnnounce) {
    // The empty kind is the first choice; any kind outside the table shows as
    // it too, and a save then stores the empty kind.
    for (std::size_t i = 1; i < kAnnounceKindChoices.size(); ++i) {
        if (kAnnounceKindChoices[i].autoAnnounce == autoAnnounce) return static_cast<int>(i);
    }
    return 0;
}

int ReturnTypeIndex(std::u16string_view dataType) {
    for (std::size_t i = 1; i < kReturnTypeChoices.size(); ++i) {
        if (kReturnTypeChoices[i].dataType == dataType) return static_cast<int>(i);
    }
    return 0;
}

const AnnounceKindChoice& AnnounceKindAt(int index) {
    if (index < 0 || index >= static_cast<int>(kAnnounceKindChoices.size())) index = 0;
    return kAnnounceKindChoices[static_cast<std::size_t>(index)];
}

const ReturnTypeChoice& ReturnTypeAt(int index) {
    if (index < 0 || index >= static_cast<int>(kReturnTypeChoices.size())) index = 0;
    return kReturnTypeChoices[static_cast<std::size_t>(index)];
}

std::u16string ScriptForStorage(std::u16string_view typed) {
    return core::ReplaceAll(LineBreaksToBlanks(typed), u"\"", u"&quot;");
}

std::u16string ScriptForDisplay(std::u16string_view stored) {
    return core::ReplaceAll(core::ReplaceAll(stored, u"&quot;", u"\""), u"&apos;", u"'");
}

std::u16string TemplateForStorage(std::u16string_view typed) {
    return core::ReplaceAll(LineBreaksToBlanks(typed), u"\"", u"");
}

bool TemplateHasValueMarker(std::u16string_view typedTemplate) { return core::Contains(typedTemplate, u"@@"); }

NameVerdict CheckCommandName(std::u16string_view name, int editedIndex, const CommandTable& table,
                             const std::vector<core::UserSpeechCommand>& userCommands,
                             std::u16string_view heldName) {
    const bool editing = editedIndex >= 0 && editedIndex < static_cast<int>(userCommands.size());
    if (editing && userCommands[static_cast<std::size_t>(editedIndex)].ShowTextCommand == name) {
        return NameVerdict::Accepted;
    }
    if (!core::IsAlphaNumeric(name)) return NameVerdict::NotLettersAndDigits;
    const std::u16string tableName = u"@" + std::u16string(name) + u"@";
    // The edited command's own entry in the table (the first user entry spelt
    // as the command was named when the list opened, or as it is now) is no
    // other command: the command may take that name back, in any letter case.
    std::u16string ownEntry;
    if (editing) {
        const std::u16string& current = userCommands[static_cast<std::size_t>(editedIndex)].ShowTextCommand;
        for (const std::u16string_view held : {heldName, std::u16string_view(current)}) {
            if (!held.empty() && core::EqualsNoCase(held, name)) {
                ownEntry = u"@" + std::u16string(held) + u"@";
                break;
            }
        }
    }
    for (const VDJDataEntry& command : table.VDJData) {
        if (!core::EqualsNoCase(command.ShowTextCommand, tableName)) continue;
        if (!ownEntry.empty() && command.IsCustomCommand == 1 && command.ShowTextCommand == ownEntry) {
            ownEntry.clear();
            continue;
        }
        return NameVerdict::AlreadyUsed;
    }
    for (std::size_t i = 0; i < userCommands.size(); ++i) {
        // The command being edited may take its own name in other case.
        if (editing && static_cast<int>(i) == editedIndex) continue;
        if (core::EqualsNoCase(userCommands[i].ShowTextCommand, name)) return NameVerdict::AlreadyUsed;
    }
    return NameVerdict::Accepted;
}

core::UserSpeechCommand CommandFromDialog(std::u16string_view name, std::u16string_view typedScript,
                                          std::u16string_view typedTemplate, int announceIndex,
                                          int returnTypeIndex) {
    const ReturnTypeChoice& type = ReturnTypeAt(returnTypeIndex);
    core::UserSpeechCommand command;
    command.ShowTextCommand = std::u16string(name);
    command.VDJScript = ScriptForStorage(typedScript);
    command.SpeakTextString = TemplateForStorage(typedTemplate);
    command.AutoAnnounce = std::u16string(AnnounceKindAt(announceIndex).autoAnnounce);
    command.DataType = std::u16string(type.dataType);
    command.TotalChars = std::u16string(type.totalChars);
    return command;
}

EditorCloseAction DecideEditorClose(bool changed, bool vdjConnected) {
    if (!changed) return EditorCloseAction::Nothing;
    return vdjConnected ? EditorCloseAction::SaveRebuildLater : EditorCloseAction::RebuildAndSave;
}

void RebuildCommandTableAndFiles(KeptBoxes& kept) {
    const core::ProcedureTrace trace(kTraceApplyUserCommandChanges, u"RebuildCommandTableAndFiles");
    // The build's result is not acted on: a failed build keeps the table in
    // force, and the files are written from whichever table is in force, so
    // they always match what messages are matched with.
    SetupCommandData(&kept);
    localization::LoadLanguageCommandData(core::WithSettings([](core::Settings& s) { return s.LanguageID; }));
    if (!XtractVDJFiles(true, false, &kept)) {
        core::DebugLog(kTraceApplyUserCommandChanges, u"    VirtualDJ's files were not written.");
    }
}

namespace {

// The rebuild under the link state's hold, which it releases before the
// rebuild's message boxes show: VirtualDJ's connection waits for the hold, and
// must not wait for the user to close a box.
void RebuildThenRelease(std::unique_lock<std::mutex>& hold) {
    KeptBoxes kept;
    RebuildCommandTableAndFiles(kept);
    hold.unlock();
    ShowKeptBoxes(kept);
}

// The rebuild that waits for the link to go down. The main loop's turn tests
// the link before it runs the work, but VirtualDJ may connect between that
// test and the writing: so the work tests again under the link state's hold
// and keeps it to the end of the writing. A connection that arrives meanwhile
// waits for the files; one that came first sends the work back to wait for
// the link to go down again.
void QueueRebuildForLinkDown(int generation) {
    core::QueueGuiThreadWork(
        [generation] {
            // Only the newest waiting rebuild works: it reads the user
            // commands as they stand when it runs, so the ones queued before
            // it have nothing left to do.
            if (generation != g_rebuildGeneration.load()) return;
            std::unique_lock<std::mutex> hold = HoldLinkState();
            if (IsVDJConnected()) {
                hold.unlock();
                core::DebugLog(kTraceApplyUserCommandChanges, u"    VirtualDJ connected again: the rebuild waits.");
                QueueRebuildForLinkDown(generation);
                return;
            }
            RebuildThenRelease(hold);
        },
        [] { return !IsVDJConnected(); });
}

}  // namespace

void ApplyUserCommandChanges() {
    const core::ProcedureTrace trace(kTraceApplyUserCommandChanges, u"ApplyUserCommandChanges");
    // The settings first: whatever the rebuild meets, the user's commands are
    // kept.
    core::SaveSettings();
    // Decided and done under one hold of the link state, so VirtualDJ cannot
    // connect between the test and the files.
    std::unique_lock<std::mutex> hold = HoldLinkState();
    if (DecideEditorClose(true, IsVDJConnected()) == EditorCloseAction::RebuildAndSave) {
        RebuildThenRelease(hold);
        return;
    }
    hold.unlock();
    const int generation = ++g_rebuildGeneration;
    core::DebugLog(kTraceApplyUserCommandChanges, u"    VirtualDJ is connected: the rebuild waits for the link to end.");
    QueueRebuildForLinkDown(generation);
}

}  // namespace vdjlink
