#include "vdjlink/builtin_commands.h"

#include "core/text.h"
#include "embedded/Data.h"

namespace vdjlink {
namespace {

constexpr std::u16string_view kFamiliesLine = u"*** effect families ***";
constexpr std::u16string_view kEndLine = u"***end***";

std::u16string Number(int n) { return core::NumberToText(n); }

// A script that VirtualDJ answers with the text of one query.
std::u16string GetText(std::u16string_view query) {
    return u"get_text &quot;`" + std::u16string(query) + u"`&quot;";
}

// Decks 3 and 4 report only while VirtualDJ shows four decks.
std::u16string ForFourDecks(int deck, std::u16string script) {
    return deck >= 3 ? u"get_decks 4 ? " + script + u" : Nothing" : script;
}

// The effect units of the mixer: the word in the command names, the template
// of the effect name, and how the unit's scripts begin.
struct EffectUnit {
    std::u16string_view word;
    std::u16string_view nameTemplate;
};
constexpr EffectUnit kUnits[] = {
    {u"mic", u"Microphone Effect @@"},
    {u"sampler", u"Sampler Effect @@"},
    {u"aux", u"aux Effect @@"},
    {u"master", u"master Effect @@"},
};
constexpr int kSliders = 13;
constexpr int kSlots = 6;

// The query of a unit's verb: the master unit is addressed as a deck,
// the others by name after the verb.
std::u16string UnitQuery(const EffectUnit& unit, std::u16string_view verb, std::u16string_view tail = {}) {
    std::u16string query = unit.word == u"master" ? u"deck master " + std::u16string(verb)
                                                  : std::u16string(verb) + u" " + std::u16string(unit.word);
    if (!tail.empty()) query += u" " + std::u16string(tail);
    return query;
}

void AddUnit(std::vector<BuiltInCommandRecord>& out, const EffectUnit& unit) {
    const std::u16string fx = u"@fx" + std::u16string(unit.word);
    const std::u16string sliders = fx + u"sliders@";
    out.push_back({fx + u"state@", u"DataType_Switch", u"AutoChange",
                   std::u16string(unit.word) + u" Effect @@", u"", u"5", GetText(UnitQuery(unit, u"effect_active")),
                   u"", u"P500"});
    out.push_back({sliders, u"", u"", u"Has @@ parameter sliders", u"", u"5",
                   GetText(UnitQuery(unit, u"get_effect_slider_count")), u"", u""});
    out.push_back({fx + u"@", u"", u"AutoChange", std::u16string(unit.nameTemplate), sliders, u"20",
                   GetText(UnitQuery(unit, u"get_effect_name")), u"", u"P500"});
    for (int n = 1; n <= kSliders; ++n)
        out.push_back({fx + Number(n) + u"SliderName@", u"", u"", u"@@", u"", u"20",
                       GetText(UnitQuery(unit, u"get_effect_slider_name", Number(n))), u"", u""});
    for (int n = 1; n <= kSliders; ++n)
        out.push_back({fx + Number(n) + u"SliderValue@", u"DataType_Level", u"AutoParam", u"@@",
                       fx + Number(n) + u"SliderName@", u"5", GetText(UnitQuery(unit, u"effect_slider", Number(n))),
                       u"", u""});
}

std::u16string SlotPrefix(int deck, int slot) { return u"@fx" + Number(deck) + Number(slot); }
std::u16string DeckVerb(int deck, std::u16string_view verb) {
    return u"deck " + Number(deck) + u" " + std::u16string(verb);
}

BuiltInCommandRecord SlotSliderCount(int deck, int slot, std::u16string_view suffix) {
    return {SlotPrefix(deck, slot) + std::u16string(suffix), u"", u"", u"Has @@ parameter sliders", u"", u"5",
            ForFourDecks(deck, GetText(DeckVerb(deck, u"get_effect_slider_count ") + Number(slot))), u"", u""};
}

BuiltInCommandRecord SlotEffectName(int deck, int slot, std::u16string_view sliderSuffix) {
    return {SlotPrefix(deck, slot) + u"@", u"", u"AutoChange",
            u"Deck " + Number(deck) + u" Slot " + Number(slot) + u" @@", SlotPrefix(deck, slot) + std::u16string(sliderSuffix),
            u"20", ForFourDecks(deck, GetText(DeckVerb(deck, u"get_effect_name ") + Number(slot))), u"", u"P500"};
}

void AddSlotSliderNames(std::vector<BuiltInCommandRecord>& out, int deck) {
    for (int slot = 1; slot <= kSlots; ++slot)
        for (int n = 1; n <= kSliders; ++n)
            out.push_back({SlotPrefix(deck, slot) + Number(n) + u"SliderName@", u"", u"", u"@@", u"", u"20",
                           ForFourDecks(deck, GetText(DeckVerb(deck, u"get_effect_slider_name ") + Number(slot) +
                                                      u" " + Number(n))),
                           u"", u""});
}

void AddSlotSliderValues(std::vector<BuiltInCommandRecord>& out, int deck) {
    for (int slot = 1; slot <= kSlots; ++slot)
        for (int n = 1; n <= kSliders; ++n) {
            // Deck 2's slider values hold later values back for a moment,
            // but for the sliders that are usually moved alone.
            const bool quiet = deck == 2 && n != 6 && n != 7 && !(slot == 1 && (n == 1 || n == 2));
            const std::u16string name = SlotPrefix(deck, slot) + Number(n);
            out.push_back({name + u"SliderValue@", u"DataType_Level", u"AutoParam", u"@@", name + u"SliderName@", u"5",
                           ForFourDecks(deck, GetText(DeckVerb(deck, u"effect_slider ") + Number(slot) + u" " +
                                                      Number(n))),
                           u"", quiet ? u"50" : u""});
        }
}

}  // namespace


std::vector<BuiltInCommandRecord> EffectFamilyRecords() {
    std::vector<BuiltInCommandRecord> out;
    out.reserve(788);
    for (const EffectUnit& unit : kUnits) AddUnit(out, unit);
    for (int deck = 1; deck <= 2; ++deck)
        for (int slot = 1; slot <= kSlots; ++slot) {
            out.push_back(SlotSliderCount(deck, slot, u"sliders@"));
            out.push_back(SlotEffectName(deck, slot, u"sliders@"));
        }
    for (int deck = 3; deck <= 4; ++deck)
        for (int slot = 1; slot <= kSlots; ++slot) out.push_back(SlotSliderCount(deck, slot, u"Sliders@"));
    for (int deck = 3; deck <= 4; ++deck)
        for (int slot = 1; slot <= kSlots; ++slot) out.push_back(SlotEffectName(deck, slot, u"Sliders@"));
    for (int deck = 1; deck <= 2; ++deck) {
        AddSlotSliderNames(out, deck);
        AddSlotSliderValues(out, deck);
    }
    for (int deck = 3; deck <= 4; ++deck) AddSlotSliderNames(out, deck);
    for (int deck = 3; deck <= 4; ++deck) AddSlotSliderValues(out, deck);
    return out;
}

std::vector<BuiltInCommandRecord> ReadBuiltInCommandData(std::string_view text) {
    std::vector<BuiltInCommandRecord> records;
    for (std::u16string line : core::SplitLines(core::FromUtf8(core::StripUtf8Bom(text)))) {
        if (line == kEndLine) break;
        if (line.empty() || line.front() == u'#') continue;
        if (line == kFamiliesLine) {
            const std::vector<BuiltInCommandRecord> families = EffectFamilyRecords();
            records.insert(records.end(), families.begin(), families.end());
            continue;
        }
        std::vector<std::u16string> f = core::Split(line, u"\t");
        f.resize(10);
        records.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
    }
    return records;
}

const std::vector<BuiltInCommandRecord>& BuiltInCommandData() {
    static const std::vector<BuiltInCommandRecord> data =
        ReadBuiltInCommandData(embedded::DataText("vdjlink/builtin_commands.txt"));
    return data;
}

}  // namespace vdjlink
