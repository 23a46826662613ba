#include "announce/tag_cleaner.h"

#include <pcre2.h>

#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "announce/value_formatters.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"

namespace announce {

namespace {

// A tag's match: its code, ":" and its value, without the "<" before it and
// the ":>" after it. Compiled without UTF mode, so that every text the
// program gets is searched the same way, unpaired surrogates included.
constexpr std::u16string_view kTagExpression = u"(?<=<)[A-Z][A-Z]:(.*?)(?=:>)";

// The side panels whose counts VirtualDJ builds after this one write a blank
// after the number.
constexpr std::int32_t kLastBuildWithoutCountText = 6871;

TagCleanerState g_state;

struct CompiledExpression {
    pcre2_code* code = nullptr;
};

// Compiled once; a failure is shown once and the walk is left out.
const CompiledExpression& TagExpression() {
    static const CompiledExpression expression = [] {
        CompiledExpression compiled;
        int error = 0;
        PCRE2_SIZE offset = 0;
        compiled.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kTagExpression.data()), kTagExpression.size(), 0,
                                      &error, &offset, nullptr);
        if (compiled.code == nullptr) {
            PCRE2_UCHAR message[256] = {};
            pcre2_get_error_message(error, message, 256);
            platform::ShowMessageBox(u"Error", std::u16string(reinterpret_cast<const char16_t*>(message)));
        }
        return compiled;
    }();
    return expression;
}

// Every match in the text, in order of appearance.
std::vector<std::u16string> TagMatches(std::u16string_view text) {
    std::vector<std::u16string> matches;
    const CompiledExpression& expression = TagExpression();
    if (expression.code == nullptr) return matches;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(expression.code, nullptr);
    if (data == nullptr) return matches;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE start = 0;
    while (start <= text.size() &&
           pcre2_match(expression.code, subject, text.size(), start, 0, data, nullptr) >= 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        matches.emplace_back(text.substr(ovector[0], ovector[1] - ovector[0]));
        // A match always holds at least its code and ":".
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    }
    pcre2_match_data_free(data);
    return matches;
}

void Replace(std::u16string& text, std::u16string_view what, std::u16string_view with) {
    if (!what.empty()) text = core::ReplaceAll(text, what, with);
}

void Remove(std::u16string& text, std::u16string_view what) { Replace(text, what, u""); }

// The value of a kept tag: without its head ("<", code, ":") and its ":>".
std::u16string ValueOf(std::u16string_view tag) {
    return tag.size() >= 6 ? std::u16string(tag.substr(4, tag.size() - 6)) : std::u16string();
}

std::u16string LeadingDigits(std::u16string_view text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') ++n;
    return std::u16string(text.substr(0, n));
}

std::u16string PanelWord(std::u16string_view tag) {
    if (tag == u"<PA:Folder List:>") return localization::LangfolderList();
    if (tag == u"<PA:Songs List:>") return localization::LangSongsList();
    if (tag == u"<PA:Sidelist Panel:>") return localization::LangSidelistPanel();
    if (tag == u"<PA:Automix Panel:>") return localization::LangAutomixPanel();
    if (tag == u"<PA:Karaoke Panel:>") return localization::LangKaraokePanel();
    return ValueOf(tag);
}

// The sentence of an empty side panel; empty for a panel that has none.
std::u16string EmptyPanelSentence(std::u16string_view panel) {
    std::u16string word;
    if (panel == u"<PA:Sidelist Panel:>") word = localization::LangSidelistPanel();
    if (panel == u"<PA:Automix Panel:>") word = localization::LangAutomixPanel();
    if (panel == u"<PA:Karaoke Panel:>") word = localization::LangKaraokePanel();
    return word.empty() ? word : word + u", " + localization::LangIsEmpty() + u".";
}

std::u16string TypeWords(std::u16string_view tag, bool online) {
    std::u16string word;
    if (tag == u"<TY:video:>") word = localization::LangVideo();
    if (tag == u"<TY:audio:>") word = localization::LangAudio();
    if (tag == u"<TY:karaoke:>") word = localization::LangKaraoke();
    if (word.empty()) return localization::LangUnknown() + u", ";
    return online ? u"Online " + word + u" Content, " : word + u", ";
}

// The tags of one text, as the walk met them.
struct Found {
    std::u16string PA, FP, TI, AR, SW, CT, TB, BF;
    bool NewPanel = false;
};

void WalkTag(std::u16string& text, const std::u16string& match, Found& found, TagCleanerState& kept) {
    const std::u16string_view code = std::u16string_view(match).substr(0, 3);
    const std::u16string tag = u"<" + match + u":>";
    const std::u16string value = match.substr(3);
    if (match.size() == 3 && code != u"TI:" && code != u"FP:" && code != u"AR:") {
        Remove(text, tag);
        return;
    }
    if (code == u"TI:") {
        if (value.empty()) Replace(text, tag, localization::LangNoTitleSet() + u", ");
        found.TI = tag;
    } else if (code == u"AR:") {
        found.AR = tag;
    } else if (code == u"FP:") {
        kept.BrowserFilePath = core::Contains(match, u"\\") ? match : std::u16string(u"ONLINE");
        found.FP = tag;
        Remove(text, tag);
    } else if (code == u"PA:") {
        kept.BrowserPanel = match;
        found.PA = tag;
        if (found.PA != kept.PreviousPA) {
            found.NewPanel = true;
            Replace(text, tag, PanelWord(tag) + u", ");
        } else {
            found.NewPanel = false;
            Remove(text, tag);
            Remove(text, found.CT);
        }
    } else if (code == u"SW:") {
        found.SW = tag;
        Remove(text, tag);
    } else if (code == u"BF:") {
        found.BF = tag;
    } else if (code == u"CT:") {
        found.CT = tag;
    } else if (code == u"TB:") {
        found.TB = tag;
    } else if (code == u"TY:") {
        Replace(text, tag, TypeWords(tag, kept.BrowserFilePath == u"ONLINE"));
    } else if (code == u"TM:") {
        Replace(text, tag, ReformatTime(value));
    } else if (code == u"LE:") {
        Replace(text, tag, localization::LangLength() + u" " + ReformatTime(value) + u", ");
    } else if (code == u"KY:") {
        Replace(text, tag, localization::LangKey() + u" " + ReformatKey(value) + u", ");
    } else if (code == u"HM:") {
        Replace(text, tag, localization::LangHarmonicKey() + u" " + value + u", ");
    } else if (code == u"GN:") {
        Replace(text, tag, localization::LangGenre() + u" " + value + u", ");
    } else if (code == u"AL:") {
        Replace(text, tag, localization::LangAlbum() + u" " + value + u", ");
    } else if (code == u"TR:") {
        Replace(text, tag, localization::LangTrackNumber() + u" " + value + u", ");
    } else if (code == u"CM:") {
        Replace(text, tag, localization::LangComment() + u" " + value + u", ");
    } else if (code == u"FN:") {
        Replace(text, tag, localization::LangFileName() + u" " + value + u", ");
    } else if (code == u"ST:") {
        Replace(text, tag, match == u"ST:on" ? u" " + localization::LangStemsAvailable() + u", " : u"");
    }
}

// What the browser panel adds or leaves out, by the panel the text is in.
void PanelStep(std::u16string& text, const Found& found, TagCleanerState& kept) {
    if (core::Contains(found.PA, u"Folder")) {
        if (found.NewPanel || found.TB != kept.PreviousTB) {
            Replace(text, found.TB, localization::LangFolderLevel() + u" " + ValueOf(found.TB) + u", ");
        } else {
            Remove(text, found.TB);
        }
        Replace(text, found.BF, ValueOf(found.BF) + u", ");
        Remove(text, found.CT);
    } else if (core::Contains(found.PA, u"<PA:Song")) {
        if (ReadWholeNumber64(ValueOf(found.CT)) == 0) {
            text = localization::LangSongsList() + u", " + localization::LangIsEmpty() + u".";
        } else if (found.NewPanel) {
            Replace(text, found.CT,
                    localization::LangContains() + u" " + ValueOf(found.CT) + u" " + localization::LangTracks() +
                        u", ");
        } else {
            if (found.FP == kept.PreviousSongsFP && found.TI == kept.PreviousSongsTI &&
                found.AR == kept.PreviousSongsAR) {
                text.clear();
            }
            Remove(text, found.CT);
        }
        kept.PreviousSongsAR = found.AR;
        kept.PreviousSongsTI = found.TI;
        kept.PreviousSongsFP = found.FP;
    } else if (!found.NewPanel) {
        Remove(text, found.CT);
    } else if (Engine().VDJBuild > kLastBuildWithoutCountText) {
        // The count is the number at the start of the value, whether a blank
        // follows it or not.
        const std::u16string count = LeadingDigits(ValueOf(found.CT));
        if (ReadWholeNumber64(count) < 1) {
            const std::u16string empty = EmptyPanelSentence(found.PA);
            if (!empty.empty()) text = empty;
        } else {
            Replace(text, found.CT,
                    localization::LangContains() + u" " + count + u" " + localization::LangTracks() + u", ");
        }
    } else {
        Remove(text, found.CT);
        if (found.SW != u"<SW:on:>" &&
            (kept.PreviousSongsFP == found.FP || (found.FP == u"<FP::>" && kept.PreviousCT == u"<CT:0:>"))) {
            const std::u16string empty = EmptyPanelSentence(found.PA);
            if (!empty.empty()) text = empty;
        }
    }
}

}  // namespace

TagCleanerState& TagCleaner() { return g_state; }

std::u16string CleanStringsWithTags(std::u16string_view received, int mode) {
    TagCleanerState& kept = g_state;
    std::u16string text(core::Trim(received));
    if (text == kept.PreviousString && !text.starts_with(u'@') && mode == 0) return u"";
    kept.PreviousString = text;

    Found found;
    for (const std::u16string& match : TagMatches(std::u16string(text))) WalkTag(text, match, found, kept);

    if (core::Contains(found.PA, u"<PA:")) {
        PanelStep(text, found, kept);
        kept.PreviousCT = found.CT;
        kept.PreviousTB = found.TB;
        kept.PreviousPA = found.PA;
    }

    Remove(text, u"<AR:");
    Remove(text, u"<TI:");
    Replace(text, u"<BP:", localization::LangTempo() + u" ");
    Remove(text, u"<PA:");
    Replace(text, u"<SI:", localization::LangSinger() + u" ");
    Replace(text, u"<RE:", localization::LangRemaining() + u" ");
    Replace(text, u"<YR:", localization::LangYear() + u" ");
    Remove(text, u"<SW:on:>");
    Remove(text, u"<SW:off:>");
    Remove(text, u"<SW:?:>");
    Replace(text, u":>", u", ");
    return text;
}

}  // namespace announce
