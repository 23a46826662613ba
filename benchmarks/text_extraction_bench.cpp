#include <benchmark/benchmark.h>

#include "core/text_extraction.h"

namespace {

// A 400-character tagged text as VirtualDJ sends it for a browsed song, with
// the wanted tag near the end.
std::u16string TaggedText() {
    std::u16string text;
    const char16_t* fields[] = {u"<TI:A Very Long Song Title (Extended Club Mix):>",
                                u"<AR:Some Artist feat. Another Artist:>", u"<AL:The Album Name:>",
                                u"<GE:House:>", u"<BP:124.00:>", u"<KE:Am:>", u"<YE:2024:>",
                                u"<LE:6:32:>", u"<CO:Played twice last week at the club:>"};
    while (text.size() < 360) {
        for (const char16_t* f : fields) text += f;
    }
    text.resize(360);
    text += u"<CT:Deck 2 loaded and ready to go:>";
    text.resize(400, u' ');
    return text;
}

void BM_GetStringBetweenTwoStrings(benchmark::State& state) {
    const std::u16string text = TaggedText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::GetStringBetweenTwoStrings(text, u"<CT:", u":>", 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetStringBetweenTwoStrings);

}  // namespace
