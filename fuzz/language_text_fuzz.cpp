// Fuzz target: the readers of language texts (the override file, the
// translator's test language and its import, and the entry index that answers
// lookups) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "localization/language_text.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The lookup rule written plainly: the first key + " = \"" that starts a line
// (a byte-order mark in front of the text is not part of the first line), up to the next quote.
std::u16string_view PlainFind(std::u16string_view text, std::u16string_view key) {
    const std::u16string marker = std::u16string(key) + u" = \"";
    for (std::size_t at = text.find(marker); at != std::u16string_view::npos; at = text.find(marker, at + 1)) {
        const bool hasMark = !text.empty() && text[0] == u'\uFEFF';
        const bool lineStart = (at == 0 && !hasMark) || (at == 1 && hasMark) || (at > 0 && (text[at - 1] == u'\r' || text[at - 1] == u'\n'));
        if (!lineStart) continue;
        const std::size_t start = at + marker.size();
        const std::size_t close = text.find(u'"', start);
        return close == std::u16string_view::npos ? std::u16string_view() : text.substr(start, close - start);
    }
    return {};
}

// Every key that a line of the text could name, looked up in `data`: a found
// text never holds a double quote, and the index agrees with a plain search
// for the entry at the start of a line.
void LookUpEveryKey(const localization::LanguageData& data, std::u16string_view text) {
    for (const std::u16string& line : core::SplitLines(text)) {
        const std::size_t at = line.find(u" = \"");
        if (at == std::u16string::npos || at == 0) continue;
        const std::u16string key = line.substr(0, at);
        const std::u16string_view found = data.Find(key);
        Check(found.find(u'"') == std::u16string_view::npos);
        Check(found == PlainFind(data.Text(), key));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::u16string text =
        core::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes), size));

    std::u16string errors;
    localization::LanguageData overrides;
    overrides.Set(localization::AcceptedOverrideLines(text, errors));
    LookUpEveryKey(overrides, overrides.Text());

    localization::LanguageData testLanguage;
    testLanguage.Set(localization::AcceptedTestLanguageLines(text));
    LookUpEveryKey(testLanguage, testLanguage.Text());

    // Built-in texts are taken whole, unchecked.
    localization::LanguageData whole;
    whole.Set(text);
    LookUpEveryKey(whole, text);

    const std::u16string renamed = localization::RenameOldSections(text);
    Check(!core::Contains(renamed, u"[Programe display strings]"));
    return 0;
}
