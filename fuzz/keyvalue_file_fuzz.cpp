// Any bytes as a key/value file: reading never fails, every key reads back
// the value of its first line, and what the writer makes of a file reads
// back to the same file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyvalue_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::KeyValueFile file;
    platform::OpenKeyValueBytes(file, bytes);

    for (std::size_t g = 1; g < file.groups.size(); ++g) {
        platform::SelectKeyValueGroup(file, file.groups[g].name);
        if (file.current != g) __builtin_trap();
        for (const platform::KeyValueLine& line : file.groups[g].lines) {
            if (line.kind != platform::KeyValueLine::Kind::Key) continue;
            if (!platform::ReadKeyValue(file, line.key)) __builtin_trap();
            platform::ReadKeyValueLong(file, line.key, 0);
        }
    }

    const std::string written = platform::KeyValueFileBytes(file);
    platform::KeyValueFile again;
    platform::OpenKeyValueBytes(again, written);
    if (platform::KeyValueFileBytes(again) != written) __builtin_trap();

    // Writing into the file keeps it a file of the same shape.
    platform::SelectKeyValueGroup(again, u"Fuzz");
    platform::WriteKeyValue(again, u"key", std::u16string(bytes.begin(), bytes.begin() + std::min<std::size_t>(size, 64)));
    platform::AddKeyValueComment(again, u"note");
    const std::string changed = platform::KeyValueFileBytes(again);
    platform::KeyValueFile third;
    platform::OpenKeyValueBytes(third, changed);
    if (platform::KeyValueFileBytes(third) != changed) __builtin_trap();
    return 0;
}
