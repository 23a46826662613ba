#include "localization/named_texts.h"

#include <mutex>

#include "localization/build_settings.h"
#include "localization/language_file.h"

namespace localization {

namespace {

std::mutex textsMutex;

// The current texts by slot; only touched while textsMutex is held.
std::vector<std::u16string>& CurrentTexts() {
    static std::vector<std::u16string> texts = EnglishNamedTexts();
    return texts;
}

}  // namespace

const std::vector<LangKeyRow>& LangKeyTable() {
    static const std::vector<LangKeyRow> rows = [] {
        std::vector<LangKeyRow> out;
        out.reserve(kLangKeyRowCount);
        for (const LangKeyRowSource& source : kLangKeyRowSources) {
            out.push_back({source.section, source.key, source.slot, ExpandBuildSettings(source.english)});
        }
        return out;
    }();
    return rows;
}

std::vector<std::u16string> EnglishNamedTexts() {
    std::vector<std::u16string> texts(kNamedTextCount);
    std::vector<bool> set(kNamedTextCount, false);
    for (const LangKeyRow& row : LangKeyTable()) {
        const auto slot = static_cast<std::size_t>(row.slot);
        if (set[slot]) continue;  // a key's first row gives its text
        texts[slot] = DecodeLanguageText(row.english);
        set[slot] = true;
    }
    return texts;
}

std::u16string NamedText(NamedTextId id) {
    const auto slot = static_cast<std::size_t>(id);
    std::lock_guard lock(textsMutex);
    const std::vector<std::u16string>& texts = CurrentTexts();
    return slot < texts.size() ? texts[slot] : std::u16string();
}

bool SetNamedTexts(std::vector<std::u16string> texts) {
    if (texts.size() != kNamedTextCount) return false;
    {
        std::lock_guard lock(textsMutex);
        CurrentTexts().swap(texts);
    }
    // The old texts are freed here, outside the lock.
    return true;
}

}  // namespace localization
