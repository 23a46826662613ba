// The menu search's text work and a whole reading of the foreground window
// on the Linux stand-in (capture, worker, wait, delete).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "platform/host/gui_host.h"
#include "platform/host/screen_reading_host.h"
#include "platform/processes.h"
#include "screenreading/menu_search.h"
#include "screenreading/ocr_job.h"

namespace {

constexpr char16_t kHideNames[] = u"Hide||Ocultar||Ausblenden||Cacher";

// A browser folder's context menu as the engine reads it, with the wanted
// entry near the end.
std::u16string ContextMenu() {
    const char16_t* entries[] = {u"Open",           u"Open in new tab", u"Add to favorites", u"Rename",
                                 u"Refresh",        u"Sort by",         u"Create playlist",  u"Create folder",
                                 u"Export",         u"Analyze",         u"Batch",            u"Properties",
                                 u"Show in explorer", u"Ausblenden",    u"Remove"};
    std::u16string text;
    for (const char16_t* entry : entries) text += std::u16string(entry) + u"\r\n";
    return text;
}

// A whole VirtualDJ window read as text: 80 lines, about 4 KB, without the entry.
std::u16string RecognisedWindow() {
    std::u16string text;
    for (int i = 1; i <= 80; ++i) {
        text += u"Track " + core::NumberToText(i) + u" - Artist Name - Song Title (Mix) 124";
        text += u"\r\n";
    }
    return text;
}

void BM_MenuSearchContextMenu(benchmark::State& state) {
    const std::u16string text = ContextMenu();
    for (auto _ : state) {
        const auto alternatives = screenreading::MenuEntryAlternatives(kHideNames);
        benchmark::DoNotOptimize(screenreading::FindMenuEntryLine(alternatives, text));
    }
}
BENCHMARK(BM_MenuSearchContextMenu)->Unit(benchmark::kMicrosecond);

void BM_MenuSearchWholeWindow(benchmark::State& state) {
    const std::u16string text = RecognisedWindow();
    state.counters["bytes"] = static_cast<double>(text.size() * 2);
    for (auto _ : state) {
        const auto alternatives = screenreading::MenuEntryAlternatives(kHideNames);
        benchmark::DoNotOptimize(screenreading::FindMenuEntryLine(alternatives, text));
    }
}
BENCHMARK(BM_MenuSearchWholeWindow)->Unit(benchmark::kMicrosecond);

void BM_ReadForegroundWindow(benchmark::State& state) {
    platform::host::ResetGui();
    platform::host::ResetScreenReading();
    constexpr std::intptr_t kMenu = 0x4002;
    platform::host::SetScriptedWindows({{.handle = kMenu, .title = u"", .processId = 1, .rect = {300, 200, 500, 600}}});
    platform::host::SetForegroundWindow(kMenu);
    platform::host::SetRecognizedLines(kMenu, core::Split(ContextMenu(), u"\r\n"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(screenreading::GetOCRTextOfForegroundWindow());
    }
    platform::host::ResetScreenReading();
    platform::host::ResetGui();
}
BENCHMARK(BM_ReadForegroundWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
