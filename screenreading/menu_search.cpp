// The menu entry search on recognised text.
#include "screenreading/menu_search.h"

#include <atomic>
#include <utility>

#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/clock.h"
#include "screenreading/ocr_job.h"

namespace screenreading {
namespace {

constexpr bool kTraceGetPositionOfTextInOCRList = true;

// The pause that lets a context menu open before its window is read.
constexpr std::int64_t kMenuOpenPauseMs = 100;

std::atomic<int> g_searchesRunning{0};

// Counts one search for as long as it runs.
class SearchRunning {
public:
    SearchRunning() { g_searchesRunning.fetch_add(1); }
    ~SearchRunning() { g_searchesRunning.fetch_sub(1); }
    SearchRunning(const SearchRunning&) = delete;
    SearchRunning& operator=(const SearchRunning&) = delete;
};

}  // namespace

std::vector<std::u16string> MenuEntryAlternatives(std::u16string_view StringEN) {
    std::vector<std::u16string> alternatives;
    for (const std::u16string& field : core::Split(core::ToLower(StringEN), u"||")) {
        const std::u16string_view name = core::Trim(field, u" ");
        if (!name.empty()) alternatives.emplace_back(name);
    }
    return alternatives;
}

std::int32_t FindMenuEntryLine(const std::vector<std::u16string>& alternatives, std::u16string_view ocrText) {
    // A text without a line break holds no recognised line.
    if (ocrText.size() <= 10 || ocrText.find(u"\r\n") == std::u16string_view::npos) return 0;
    std::int32_t line = 1;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = ocrText.find(u"\r\n", start);
        const std::u16string field = core::ToLower(ocrText.substr(start, end == core::npos ? core::npos : end - start));
        for (const std::u16string& alternative : alternatives) {
            if (field == alternative) return line;
        }
        if (end == core::npos) return 0;
        start = end + 2;
        ++line;
    }
}

std::int32_t GetPositionOfTextInOCRList(std::u16string_view StringEN, std::u16string_view text2,
                                        std::u16string_view text3, std::u16string_view text4,
                                        std::u16string_view text5) {
    constexpr bool kTrace = kTraceGetPositionOfTextInOCRList;
    const core::ProcedureTrace trace(kTrace, u"GetPositionOfTextInOCRList");
    const SearchRunning running;

    const std::u16string lower = core::ToLower(StringEN);
    const std::size_t separators = core::CountOf(lower, u"||");
    core::DebugLog(kTrace, [&] { return u"    Count Result of '||' in StringEN is " + core::NumberToText(separators); });
    if (separators > 0) {
        core::DebugLog(kTrace, u"    Multitple search items in StringEN");
        core::DebugLog(kTrace, [&] { return u"    total StringEN splits: " + core::NumberToText(separators); });
    } else if (!lower.empty()) {
        core::DebugLog(kTrace, u"    Single Item in StringEN");
    }
    // The names of the entry in every language the caller gives, in order.
    std::vector<std::u16string> alternatives = MenuEntryAlternatives(lower);
    for (const std::u16string_view text : {text2, text3, text4, text5}) {
        for (std::u16string& alternative : MenuEntryAlternatives(text)) alternatives.push_back(std::move(alternative));
    }
    if (alternatives.empty()) core::DebugLog(kTrace, u"    No List Items.");
    for (const std::u16string& alternative : alternatives) {
        core::DebugLog(kTrace, [&] { return u"    ListOfStringItem: " + alternative; });
    }

    // The setting OCR stays as the user has it; the count above keeps the
    // dialog watch away from the menu meanwhile.
    bool ocrOn = false;
    core::WithSettings([&](core::Settings& s) { ocrOn = s.OCR; });
    if (ocrOn) platform::SleepMs(kMenuOpenPauseMs);

    const std::u16string text = GetOCRTextOfForegroundWindow();
    core::DebugLog(kTrace, [&] { return u"    " + text; });
    if (text.size() > 10) {
        const std::size_t lineBreaks = core::CountOf(text, u"\r\n");
        core::DebugLog(kTrace, [&] { return u"    total OCR string splits: " + core::NumberToText(lineBreaks); });
    }
    return FindMenuEntryLine(alternatives, text);
}

int MenuSearchesRunning() { return g_searchesRunning.load(); }

}  // namespace screenreading
