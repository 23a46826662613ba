// Looking texts up by key in the language data of the current load.
//
// Two texts answer lookups: the accepted lines of the user's override file
// (`LanguageOverrideData`, kept between loads) and the data of the language
// being loaded (`Languagefiledata`, held only while a load runs). A key's
// entry is the key, " = " and a double quote at the start of a line; its text
// runs up to the next double quote. Each text keeps an index of its entries,
// built once whenever the text is set, so that a load of some two thousand
// keys costs one pass over each text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace localization {

// A language text with the index of its entries.
class LanguageData {
public:
    LanguageData() = default;
    // The index points into the text, so the object stays where it is.
    LanguageData(const LanguageData&) = delete;
    LanguageData& operator=(const LanguageData&) = delete;

    const std::u16string& Text() const { return text_; }
    bool Empty() const { return text_.empty(); }
    std::size_t Size() const { return text_.size(); }

    // Replaces the text and rebuilds the index.
    void Set(std::u16string text);
    void Clear() { Set(std::u16string()); }

    // The text of the first entry of `key` that starts a line: what follows
    // the key, " = " and a double quote, up to the next double quote. "" when
    // there is no such entry or no double quote closes it.
    std::u16string_view Find(std::u16string_view key) const;

private:
    std::u16string text_;
    std::unordered_map<std::u16string_view, std::u16string_view> index_;
};

// The data of the language being loaded; empty outside a load.
extern LanguageData Languagefiledata;
// The accepted lines of the override file, each followed by CR LF.
extern LanguageData LanguageOverrideData;

// The text of `key` for the current load: the override entry, else the
// language's entry, else `defaultText`; double quotes removed and every "^"
// turned into CR LF. Where a language is loaded, a text of fewer than two
// characters counts as missing. A key of one character is not looked up. An
// empty key is a fault of the program: it is reported and the program ends.
std::u16string ReadLanguageData(std::u16string_view key, std::u16string_view defaultText);

// Fills `Languagefiledata` with the data of a built-in language ("bz", "pl",
// "es", "fr", "de") or of the translator's test language ("test"); the id is
// compared exactly. True when it now holds a language.
bool OpenLanguageData(std::u16string_view languageId);

// The lines of a test language's text that pass the line check, each
// followed by CR LF.
std::u16string AcceptedTestLanguageLines(std::u16string_view fileText);

// The five built-in language ids.
inline constexpr std::u16string_view kBuiltInLanguages[] = {u"es", u"de", u"bz", u"fr", u"pl"};

}  // namespace localization
