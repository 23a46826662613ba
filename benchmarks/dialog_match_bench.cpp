// The dialog watch's text work on one recognised text: upper case, removal of
// the DontShowAgain words, comparison with the text handled last, and the
// choice of the dialog. On VirtualDJ's settings panel (80 lines, about 3.3 K
// characters) and on its login panel, each in VirtualDJ's five languages.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text.h"
#include "embedded/BenchDialogs.h"
#include "screenreading/dialog_match.h"
#include "screenreading/dialog_match_texts.h"

namespace {

const char* const kLanguages[] = {"spanish", "english", "german", "french", "portuguese"};

void MatchDialog(benchmark::State& state, const std::string& language, const std::string& dialog) {
    screenreading::ResetOCRMatchTexts();
    screenreading::SelectOCRMatchTexts(core::FromUtf8(language));
    const screenreading::OCRMatchTextSet texts = screenreading::OCRMatchTexts();
    const std::u16string raw = core::FromUtf8(embedded::BenchDialogsText(language + "/" + dialog + ".txt"));
    // The text handled last: another dialog of the same size, so the
    // comparison reads into it.
    const std::u16string last = screenreading::ProcessDialogText(raw, texts) + u"X";
    state.counters["chars"] = static_cast<double>(raw.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(screenreading::MatchDialogText(raw, texts, last, false, 0x10, 0x20));
    }
    screenreading::ResetOCRMatchTexts();
}

void BM_DialogMatchSettingsPanel(benchmark::State& state) {
    MatchDialog(state, kLanguages[state.range(0)], "settings");
    state.SetLabel(kLanguages[state.range(0)]);
}
BENCHMARK(BM_DialogMatchSettingsPanel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_DialogMatchLoginPanel(benchmark::State& state) {
    MatchDialog(state, kLanguages[state.range(0)], "login");
    state.SetLabel(kLanguages[state.range(0)]);
}
BENCHMARK(BM_DialogMatchLoginPanel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
