// Fuzz target: a text of VirtualDJ (UTF-16 code units, unpaired surrogates
// included) through the tag cleaner in both modes, twice each, so that what
// the cleaner keeps between calls is used. The first byte chooses the
// VirtualDJ build that the side panels' counts depend on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "announce/engine_state.h"
#include "announce/tag_cleaner.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    announce::Engine().VDJBuild = data[0] & 1 ? 8000 : 6000;
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    for (int mode : {0, 0, 1, 1}) {
        const std::u16string cleaned = announce::CleanStringsWithTags(text, mode);
        // Words are put in for tags, but never more than a few per character.
        Check(cleaned.size() <= 64 * text.size() + 64);
    }
    const announce::TagCleanerState& kept = announce::TagCleaner();
    Check(kept.BrowserFilePath.empty() || kept.BrowserFilePath == u"ONLINE" ||
          kept.BrowserFilePath.starts_with(u"FP:"));
    Check(kept.BrowserPanel.empty() || kept.BrowserPanel.starts_with(u"PA:"));
    return 0;
}
