// libFuzzer target for the option-tag reader of VirtualDJ's settings.xml.
//
// Input: an option name, a LF, a value, a LF, then the bytes of a settings
// file. The bytes are decoded into a settings store; the name and value drive
// the tag and list operations on it. Checks: decoding and encoding give the
// bytes back, a set made twice equals the one made once, and every operation
// ends (libFuzzer's time-out catches one that does not).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string_view NextField(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::string_view field = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return field;
}

// A file as the program writes one: no mark, CR LF after every line.
bool IsCanonical(std::string_view bytes) {
    if (bytes.empty() || bytes.starts_with("\xEF\xBB\xBF") || !bytes.ends_with("\r\n")) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::u16string name = core::FromUtf8KeepBytes(NextField(input));
    const std::u16string value = core::FromUtf8KeepBytes(NextField(input));
    const std::string_view file = input;

    Check(core::ToUtf8KeepBytes(core::FromUtf8KeepBytes(file)) == file);
    const vdjsettings::VDJSettingsStore store = vdjsettings::StoreFromFileBytes(file);
    if (IsCanonical(file)) Check(vdjsettings::FileBytesFromStore(store) == file);
    // An empty store would read the settings file: not what is tried here.
    if (store.empty()) return 0;

    vdjsettings::GetValueFromTags(store, name);
    for (const std::u16string& v : {value, std::u16string()}) {
        const std::u16string once = vdjsettings::SetValueInTags(store, name, v);
        Check(vdjsettings::SetValueInTags(once, name, v) == once);
        vdjsettings::GetValueFromTags(once, name);
    }
    // The list operations only have to end: in a text whose option stands
    // both with and without the modified marker, the value read is not the
    // one every occurrence was set to.
    const std::u16string added = vdjsettings::AddItemToVDJSettingsList(store, name, value);
    vdjsettings::IsItemInSettingList(added, name, value);
    vdjsettings::RemoveItemFromVDJSettingsList(added, name, value);
    return 0;
}
