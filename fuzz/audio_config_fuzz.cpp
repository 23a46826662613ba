// libFuzzer target for the operations on settings.xml's audioConfig block.
//
// Input: a settings text. Checks, for the current configuration and every
// configuration the block names: reading it and writing it back unedited
// gives the same text; writing its rows with changed channels and reading
// them again gives rows equal to those written; deleting a configuration
// removes one piece of the text and keeps the configurations listed before
// it; every other operation ends (libFuzzer's time-out catches one that does
// not).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "audioconfig/audio_tables.h"
#include "audioconfig/config_store.h"
#include "core/text.h"

namespace {

using namespace audioconfig;

// Names the failed check's line before stopping.
void Check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

bool SameFields(const std::vector<AudioConfigRow>& a, const std::vector<AudioConfigRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Source != b[i].Source || a[i].DeviceName != b[i].DeviceName || a[i].HardwareID != b[i].HardwareID ||
            a[i].DeviceType != b[i].DeviceType || a[i].MonoChannel != b[i].MonoChannel ||
            a[i].LeftChannel != b[i].LeftChannel || a[i].RightChannel != b[i].RightChannel) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tables = [] {
        InitAudioTables();
        return true;
    }();
    (void)tables;
    const std::u16string store = core::FromUtf8KeepBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    AudioConfigState& state = AudioState();
    state.AllowDefaultAudioConfigEdit = true;
    std::vector<std::u16string> names = AudioConfigNames(store);
    names.push_back(GetCurrentAudioConfigNumber(store));
    for (const std::u16string& name : names) {
        // A name without a block would be written as a new configuration.
        if (name.empty() || !DoesAudioConfigBlockExist(store, name)) continue;
        GetVDJAudioConfig(store, name);
        Check(UpdateAudioConfig(store, name) == store);
        if (state.AudioConfigList.empty()) continue;
        for (AudioConfigRow& row : state.AudioConfigList) ApplyChannelChoice(row, u"chan 3 & 4");
        const std::vector<AudioConfigRow> written = state.AudioConfigList;
        const std::u16string changed = UpdateAudioConfig(store, name);
        GetVDJAudioConfig(changed, name);
        Check(SameFields(state.AudioConfigList, written));
        Check(UpdateAudioConfig(changed, name) == changed);
    }
    (void)DoesAudioConfigExist(store, u"Corvalen 1");
    (void)GetNextAvailableConfigNumber(store);
    // Deleting a listed configuration takes out one piece of the text and
    // leaves every other configuration listed.
    const std::vector<std::u16string> listed = AudioConfigNames(store);
    for (const std::u16string& name : listed) {
        const std::u16string without = DeleteAudioConfig(store, name);
        Check(without.size() <= store.size());
        std::size_t prefix = 0;
        while (prefix < without.size() && without[prefix] == store[prefix]) ++prefix;
        std::size_t suffix = 0;
        while (suffix < without.size() - prefix &&
               without[without.size() - 1 - suffix] == store[store.size() - 1 - suffix]) {
            ++suffix;
        }
        Check(prefix + suffix == without.size());
        const std::vector<std::u16string> left = AudioConfigNames(without);
        for (const std::u16string& other : listed) {
            if (other == name) break;  // the listing stops where it stopped before
            Check(std::find(left.begin(), left.end(), other) != left.end());
        }
    }
    (void)SetCurrentAudioConfigNumber(store, u"Corvalen 1");
    state.AllowDefaultAudioConfigEdit = false;
    return 0;
}
