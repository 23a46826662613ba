#include "vdjsettings/option_tags.h"

#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/text.h"

namespace vdjsettings {
namespace {

constexpr bool kTraceSetValueInTags = true;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Length of the entity or character reference at `at` ("&name;", "&#123;",
// "&#x1F;"), or 0 when none begins there.
std::size_t ReferenceLength(std::u16string_view text, std::size_t at) {
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex) ++i;
        const std::size_t digits = i;
        while (i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i]))) ++i;
        if (i == digits) return 0;
    } else {
        if (i >= text.size() || !(IsAsciiLetter(text[i]) || text[i] == u'_' || text[i] == u':')) return 0;
        while (i < text.size() && (IsAsciiLetter(text[i]) || IsDigit(text[i]) || text[i] == u'_' ||
                                   text[i] == u':' || text[i] == u'-' || text[i] == u'.')) {
            ++i;
        }
    }
    return i < text.size() && text[i] == u';' ? i + 1 - at : 0;
}

struct TagTexts {
    std::u16string plainStart;
    std::u16string modifiedStart;
    std::u16string end;
    std::u16string emptyForm;
};

TagTexts BuildTagTexts(std::u16string_view name) {
    const std::u16string n(name);
    return {u"<" + n + u">", u"<" + n + u" modified=\"yes\">", u"</" + n + u">", u"<" + n + u" />"};
}

// One pass over the text: every occurrence of `start` (found without regard
// to case) that has a non-empty value before its end, and whose start and end
// are spelt exactly as given, is replaced by `replacement`. Occurrences spelt
// in another letter case, with an empty value or without an end are left as
// they stand. The search always moves forward, so the pass ends.
// Returns false, with `out` untouched, when nothing was replaced.
bool ReplaceOccurrences(std::u16string_view text, const std::u16string& start, const std::u16string& end,
                        const std::u16string& replacement, bool secret, std::u16string& result) {
    std::u16string out;
    std::size_t copied = 0;
    std::size_t from = 0;
    bool replaced = false;
    for (;;) {
        const std::size_t s = core::FindNoCase(text, start, from);
        if (s == core::npos) break;
        const std::size_t valueStart = s + start.size();
        core::DebugLog(kTraceSetValueInTags, [&] { return u"    We have a tag " + start; });
        const std::size_t e = core::FindNoCase(text, end, valueStart);
        if (e == core::npos) {
            from = valueStart;
            continue;
        }
        core::DebugLog(kTraceSetValueInTags, [&] { return u"    End Tag Found " + end; });
        const bool exact = e > valueStart && text.substr(s, start.size()) == start &&
                           text.substr(e, end.size()) == end;
        if (!exact) {
            from = e;
            continue;
        }
        core::DebugLog(kTraceSetValueInTags, [&] {
            if (secret) return u"    Replacing : " + start + u" (value not logged)";
            return u"    Replacing : " + std::u16string(text.substr(s, e + end.size() - s)) + u" with : " + replacement;
        });
        if (!replaced) out.reserve(text.size() + replacement.size());
        replaced = true;
        out.append(text, copied, s - copied);
        out += replacement;
        copied = e + end.size();
        from = copied;
    }
    if (!replaced) return false;
    out.append(text, copied, text.size() - copied);
    result = std::move(out);
    return true;
}

// The stretches of text that the walk over one kind of start takes as
// occurrences, each from its start to the end of its end tag, or to the end
// of the text for a start that no end follows.
void AddOccurrenceSpans(std::u16string_view text, const std::u16string& start, const std::u16string& end,
                        std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t s = core::FindNoCase(text, start, from);
        if (s == core::npos) return;
        const std::size_t e = core::FindNoCase(text, end, s + start.size());
        if (e == core::npos) {
            spans.emplace_back(s, text.size());
            return;
        }
        spans.emplace_back(s, e + end.size());
        from = e;
    }
}

// Every exact empty form that no occurrence of the option encloses becomes
// the new element. One inside an occurrence stays as it is: filled, it would
// give that occurrence's start an end of its own, and the next set would
// read the text otherwise.
std::u16string FillEmptyForms(const std::u16string& text, const TagTexts& tags, const std::u16string& newElement) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    AddOccurrenceSpans(text, tags.modifiedStart, tags.end, spans);
    AddOccurrenceSpans(text, tags.plainStart, tags.end, spans);
    const auto enclosed = [&](std::size_t at) {
        for (const auto& [from, to] : spans) {
            if (at > from && at < to) return true;
        }
        return false;
    };
    std::u16string out;
    out.reserve(text.size() + newElement.size());
    std::size_t copied = 0;
    for (std::size_t at = core::Find(text, tags.emptyForm); at != core::npos;
         at = core::Find(text, tags.emptyForm, at + tags.emptyForm.size())) {
        if (enclosed(at)) continue;
        out.append(text, copied, at - copied);
        out += newElement;
        copied = at + tags.emptyForm.size();
    }
    out.append(text, copied, text.size() - copied);
    return out;
}

}  // namespace

bool IsSecretOption(std::u16string_view name) {
    for (std::u16string_view secret : {u"broadcastVideoKey", u"internetProxyPassword", u"internetProxyUsername",
                                       u"geminiKey"}) {
        if (core::EqualsNoCase(name, secret)) return true;
    }
    return false;
}

bool IsPlainOptionName(std::u16string_view name) {
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == u'_')) return false;
    for (char16_t c : name) {
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'-' || c == u'.')) return false;
    }
    return true;
}

std::u16string EscapeOptionValue(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c == u'<') {
            out += u"&lt;";
        } else if (c == u'&' && ReferenceLength(value, i) == 0) {
            out += u"&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string GetValueFromTags(std::u16string_view store, std::u16string_view name) {
    if (!IsPlainOptionName(name)) return std::u16string(kNotAvailable);
    VDJSettingsStore fresh;
    if (store.empty()) {
        fresh = ReadVDJSettings();
        store = fresh;
    }
    const TagTexts tags = BuildTagTexts(name);
    std::size_t start = core::Find(store, tags.plainStart);
    std::size_t valueStart = start == core::npos ? core::npos : start + tags.plainStart.size();
    if (start == core::npos) {
        start = core::Find(store, tags.modifiedStart);
        if (start != core::npos) valueStart = start + tags.modifiedStart.size();
    }
    if (start == core::npos) {
        return std::u16string(core::Contains(store, tags.emptyForm) ? kNotSet : kNotAvailable);
    }
    const std::size_t end = core::FindNoCase(store, tags.end, valueStart);
    if (end == core::npos || end == valueStart) return std::u16string(kNotSet);
    return std::u16string(store.substr(valueStart, end - valueStart));
}

VDJSettingsStore SetValueInTags(std::u16string_view store, std::u16string_view name, std::u16string_view value) {
    const core::ProcedureTrace trace(kTraceSetValueInTags, u"SetValueInTags");
    const bool secret = IsSecretOption(name);
    core::DebugLog(kTraceSetValueInTags, [&] { return u"    Passed Tag: " + std::u16string(name); });
    core::DebugLog(kTraceSetValueInTags,
                   [&] { return u"    Passed New Value: " + (secret ? std::u16string() : std::u16string(value)); });

    VDJSettingsStore fresh;
    if (store.empty()) {
        fresh = ReadVDJSettings();
        store = fresh;
    }
    if (!IsPlainOptionName(name)) return std::u16string(store);

    const bool plainOnly = name == u"broadcastVideoKey" || name == u"broadcastVideoURL";
    const bool noValue = value.empty() || value == kNotSet;
    if (plainOnly) core::DebugLog(kTraceSetValueInTags, u"    Dont add Modified field.");
    const TagTexts tags = BuildTagTexts(name);
    const std::u16string newElement =
        noValue ? tags.emptyForm
                : (plainOnly ? tags.plainStart : tags.modifiedStart) + EscapeOptionValue(value) + tags.end;

    // Each pass reads the text as the one before left it; the store is
    // copied only when no pass changes it.
    std::u16string afterModified;
    std::u16string afterPlain;
    core::DebugLog(kTraceSetValueInTags, u"    Start looking for tags fwith modified field.");
    std::u16string_view current = store;
    if (ReplaceOccurrences(current, tags.modifiedStart, tags.end, newElement, secret, afterModified)) {
        current = afterModified;
    }
    core::DebugLog(kTraceSetValueInTags, u"    Start Looking for Tag with No Modified field.");
    if (ReplaceOccurrences(current, tags.plainStart, tags.end, newElement, secret, afterPlain)) current = afterPlain;
    std::u16string text = current.data() == afterPlain.data()      ? std::move(afterPlain)
                          : current.data() == afterModified.data() ? std::move(afterModified)
                                                                   : std::u16string(current);
    core::DebugLog(kTraceSetValueInTags, u"    Start looking for tag that is not set.");
    if (!noValue && core::FindNoCase(text, tags.emptyForm) != core::npos) {
        core::DebugLog(kTraceSetValueInTags, [&] { return u"    Found a not set tag " + tags.emptyForm; });
        text = FillEmptyForms(text, tags, newElement);
    }
    return text;
}

}  // namespace vdjsettings
