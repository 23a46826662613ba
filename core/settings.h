// The settings variables: one program-wide value per setting, loaded once at
// start and saved whole (core/settings_file.h).
//
// The GUI thread and the MIDI thread both read and change these values, so
// they live in one struct behind one lock: WithSettings runs a piece of code
// with the lock held, and SettingsSnapshot copies the whole set at once (a
// save writes such a copy, so it never sees half of a change). Keep the code
// under the lock short: no speech, no files, no waiting.
//
// The speech choices (channel, braille, voice, rate, pitch, volume, less
// verbosity, audio output index) belong to the speech service and the
// diagnostics switch to the diagnostics log; they are not kept here.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// One of the ten quick-select keys of the pad pages or the sampler banks.
struct QuickSelectEntry {
    std::u16string WindowsKey;   // "CTRL+ALT+SHIFT+" and the digit
    std::u16string MacKey;       // "CMD+SHIFT+CTRL+" and the digit
    std::u16string SettingName;  // the settings key, and the placeholder name in the maps
    std::u16string Value;        // the pad page or sampler bank assigned to the key

    friend bool operator==(const QuickSelectEntry&, const QuickSelectEntry&) = default;
};

// One of the user's own speech commands as the settings file keeps it: the
// six fields of a command-table record that the user sets. The VirtualDJ link
// makes command-table records of them when it builds the table.
struct UserSpeechCommand {
    std::u16string ShowTextCommand;
    std::u16string DataType;
    std::u16string AutoAnnounce;
    std::u16string SpeakTextString;
    std::u16string TotalChars;
    std::u16string VDJScript;

    friend bool operator==(const UserSpeechCommand&, const UserSpeechCommand&) = default;
};

struct Settings {
    // Group "Speech" (what the speech service does not keep itself)
    std::u16string Voice;  // the voice name as stored; saved back unchanged when no voice was listed
    std::u16string LanguageID = u"en";
    bool OCR = true;

    // Group "Midi": names of the MIDI devices
    std::u16string MidiInPort;
    std::u16string MidiOutPort;

    // Group "Audio": the chosen audio output of the Windows speech engine
    std::u16string AudioDevice = u"--Nothing--";

    // Group "VDJ Store"
    bool AutoVolume = false;
    bool AutoCrossfade = false;
    bool AutoBpm = false;
    bool AutoEq = false;
    bool AutoLoops = true;
    bool WarningNotifications = true;
    bool AutoAnnounceParam = true;
    bool AutoAnnounceFilterParam = true;
    std::int64_t LastVersion = 0;  // the build that last saved the settings
    std::int64_t TVDJCT = 0;       // seconds connected to VirtualDJ over all runs
    std::int32_t TVDJTR = 0;       // connections to VirtualDJ
    std::int64_t TM = 0;           // end of the translator's test mode, local seconds since 1970
    std::u16string BrowserTags = u"<TY><TI><AR><BP><LE><YR>";
    std::u16string OnInitScript;
    std::u16string TalkoverLevel = u"30";
    std::u16string TalkoverTime = u"400";
    std::u16string swdeckselect = u"0";
    std::u16string micmode = u"0";
    std::u16string numrowmode = u"0";
    std::u16string PageKeyMode = u"0";
    std::u16string numpadmode = u"0";
    std::u16string metronome = u"0";
    std::u16string altnavmode = u"0";
    std::u16string harmonickeymode = u"0";
    std::u16string CorvalenDontAnnounceDeckLoadWithAutomix = u"no";
    std::u16string CorvalenCheckBroadcastwithMicActivate = u"no";
    std::u16string CorvalenDontAnnouncebrowserWhenUsingPrelisten = u"yes";
    std::u16string CorvalenCreateSampleBankAs = u"legacy (V1)";
    // VirtualDJ 8.1's own update check as it stood before the program switched
    // it off for a run ("yes" is kept, and saved, until it is put back).
    std::u16string SavedCheckUpdates;

    // Group "BackupSettings": escaped copies of two option blocks of VirtualDJ
    std::u16string AudiosettingsBackup;
    std::u16string BroadcastSettingsBackup;

    // Groups "QuickSelectPadPages" and "QuickSelectSamplerBanks": filled with
    // their built-in values at start, before the settings are loaded
    std::vector<QuickSelectEntry> QuickSelectPadPageList;
    std::vector<QuickSelectEntry> QuickSelectSamplerBankList;

    // Group "UserSpeechCommands", in list order
    std::vector<UserSpeechCommand> UserSpeechCommands;

    // Group "DontSpeak": once-only help switches
    bool SWSpeechOptionsWindowHelp = true;
    bool SWSpeechOptionsValueWindowHelp = true;
    bool SWFirstLanguageText = true;
    bool SWWebMessage = true;
    bool SWTagBrowserMessage = true;
    bool SWSpeechHandler = true;
    std::u16string WebMessageString;
    // 1 logs the raw MIDI traffic; any other number, as stored, logs nothing.
    std::int64_t MidiLog = 0;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The lock and the variables themselves; use WithSettings and SettingsSnapshot.
// The raw MIDI traffic is logged only while MidiLog is exactly 1.
inline bool MidiLogging(const Settings& s) { return s.MidiLog == 1; }

std::mutex& SettingsLock();
Settings& SettingsVariables();

// Runs `code` with the settings under the lock and returns what it returns:
//     core::WithSettings([](core::Settings& s) { s.TVDJTR += 1; });
template <class Code>
decltype(auto) WithSettings(Code&& code) {
    std::lock_guard<std::mutex> lock(SettingsLock());
    return std::forward<Code>(code)(SettingsVariables());
}

// A copy of every setting, taken at one moment.
Settings SettingsSnapshot();

// Puts every setting back to its start value (the quick-select lists empty).
void ResetSettings();

// The entries of a built-in quick-select table: one text per line, four per
// entry (WindowsKey, MacKey, SettingName, Value), ended by a line
// "***end***" where the next entry would begin.
std::vector<QuickSelectEntry> ParseQuickSelectTable(std::u16string_view table);

}  // namespace core
