// Reading language texts: the index of a text's entries, and the lines that
// the readers of the override file and of the test language keep.
//
// A key's entry is the key, " = " and a double quote at the start of a line;
// its text runs up to the next double quote. The index is built once whenever
// a text is set, so that a load of some two thousand keys costs one pass over
// each text. Nothing here touches a file: the readers get the file's text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace localization {

// What the error log writes in front of a malformed line.
inline constexpr std::u16string_view kMalformedLinePrefix = u"Error in Language File. Line: ";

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

// The accepted lines of an override file's text, each followed by CR LF; the
// malformed ones are added to `errors` as the error log reports them.
std::u16string AcceptedOverrideLines(std::u16string_view fileText, std::u16string& errors);

// The lines of a test language's text that pass the line check, each
// followed by CR LF.
std::u16string AcceptedTestLanguageLines(std::u16string_view fileText);

// The old section names of earlier language files replaced by the new ones.
std::u16string RenameOldSections(std::u16string text);

}  // namespace localization
