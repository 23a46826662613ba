// Any bytes as a settings file: the record reader, and the readers of every
// group and key the program loads, never fail on what they are given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_cipher.h"
#include "core/settings_store.h"
#include "core/text.h"

namespace {

void ReadEverything() {
    for (const char16_t* group : {u"Speech", u"Midi", u"Audio", u"VDJ Store", u"BackupSettings",
                                  u"QuickSelectPadPages", u"UserSpeechCommands", u"DontSpeak", u"Missing"}) {
        core::QLPreferenceGroup(group);
        for (const char16_t* key : {u"SpeechHandler", u"Voice", u"Rate", u"TVDJCT", u"TM", u"AudiosettingsBackup",
                                    u"PadPageQS1", u"Quillon_Debug_Mode", u"", u"<", u":s>"}) {
            core::QLReadPreferenceString(key, u"default");
            core::QLReadPreferenceStored(key);
            core::QLReadPreferenceLong(key, 1);
            core::QLReadPreferenceInteger(key, 2);
            core::QLReadPreferenceQuad(key, 3);
        }
        for (std::int64_t n = 1; n <= 1000; ++n) {
            if (!core::QLReadPreferenceStored(u"ShowTextCommand" + core::NumberToText(n))) break;
        }
    }
    core::QLClosePreferences();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The "QL1" record, or a plain settings text.
    core::QLOpenPreferencesRecord(bytes, core::SettingsKey());
    ReadEverything();
    // The same bytes as the oldest form: a key/value text enciphered whole.
    core::QLOpenPreferencesText(core::CryptString(core::FromWtf8(bytes), 1, core::OlderSettingsKey(), 4, 200));
    ReadEverything();
    return 0;
}
