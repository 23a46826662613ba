// What the built-in pads do, played on a small model of what they act on in
// VirtualDJ: the effect slots and sources, the stems, the equalizer bands, the
// loop and the hot cues of the deck.
// For a DJ who cannot see the screen the spoken text is the only sign of what
// a pad did, so a pad acts on the slot, source, stem or band its name and its
// text speak of, and a pad that speaks of several things acts on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/pad_pages.h"
#include "core/text.h"
#include "support/vdj_script.h"
#include "support/xml_check.h"

namespace {

namespace vdjscript = testsupport::vdjscript;

// One effect: an effect slot of the deck ("1" to "3"), a source with effects
// of its own ("mic", "sampler", "aux") or an effect named by the pad ("echo").
struct ModelEffect {
    int effect = 0;  // the place of the selected effect in VirtualDJ's list
    bool active = false;
    std::array<int, 5> sliders = {0, 50, 50, 50, 50};  // sliders 1 to 4, in percent
    std::array<bool, 9> buttons = {};                   // buttons 1 to 8
};

struct ModelStem {
    int level = 100;
    bool muted = false;
    bool solo = false;
};

struct ModelBand {
    int level = 50;
    bool killed = false;
};

// What a text that reads an effect's name says of it.
std::string ReadName(const std::string& key, const ModelEffect& effect) {
    return "effect " + std::to_string(effect.effect) + " of " + key;
}

const std::vector<std::string> kModelStems = {"vocal", "melody", "rhythm", "bass"};
const std::vector<std::string> kModelBands = {"low", "mid", "high"};

// The state that the pads change and ask, and what they said and read. Runs a
// pad's script as VirtualDJ does. A verb it does not know fails the test, so
// that nothing a pad does goes unseen.
class PadDesk {
public:
    PadDesk() {
        for (const std::string& stem : kModelStems) stems[stem];
        for (const std::string& band : kModelBands) bands[band];
    }

    void Run(const std::string& script) {
        script_ = script;
        vdjscript::Run(
            vdjscript::Parse(script), [this](const std::string& test) { return Ask(test); },
            [this](const std::string& command) { Act(command); });
    }

    std::map<std::string, int> vars;  // script variables; one never set reads 0
    std::map<std::string, ModelEffect> effects;
    std::map<std::string, ModelStem> stems;
    std::map<std::string, ModelBand> bands;
    bool loaded = true;  // a track is on the deck: without one, no loop or cue comes to be
    int loop = 0;        // the length in beats of the loop that is on, 0 for none
    std::set<int> cues;  // the hot cues that are set
    std::vector<std::string> spoken;
    std::set<std::string> read;   // what the texts read: an effect ("2") or one of its sliders ("2/1")
    std::set<std::string> asked;  // the effects whose state a test asked

private:
    // The verb's words with the deck in front taken off ("deck 'mic'"), and
    // each back-quoted script among them replaced by its value.
    std::vector<std::string> Parts(const std::string& command, std::string& deck) {
        std::vector<std::string> words = vdjscript::QuotedWords(command);
        if (words.size() >= 2 && words[0] == "deck") {
            deck = vdjscript::Unquoted(words[1]);
            words.erase(words.begin(), words.begin() + 2);
        }
        for (std::string& word : words) {
            if (word.size() > 2 && word.front() == '`') word = Value(vdjscript::Unquoted(word));
        }
        if (words.empty()) ADD_FAILURE() << "an empty command in: " << script_;
        return words;
    }

    std::string Value(const std::string& script) {
        const std::vector<std::string> words = vdjscript::QuotedWords(script);
        if (words.size() == 2 && words[0] == "get_var") return std::to_string(vars[vdjscript::Unquoted(words[1])]);
        ADD_FAILURE() << "a value the model does not know: " << script;
        return "?";
    }

    // The effect a verb acts on or asks, and the parameters after it: the
    // source in front, or else the slot or effect name that comes first.
    std::string EffectOf(const std::string& deck, std::vector<std::string>& params) {
        if (!deck.empty()) return deck;
        if (params.empty()) return "?";
        const std::string key = vdjscript::Unquoted(params.front());
        params.erase(params.begin());
        return key;
    }

    static void Switch(bool& state, const std::vector<std::string>& params, std::size_t at) {
        if (params.size() <= at) {
            state = !state;
        } else if (params[at] == "on" || params[at] == "off") {
            state = params[at] == "on";
        } else {
            ADD_FAILURE() << "a switch given " << params[at];
        }
    }

    static void Move(int& level, const std::string& value) {
        if (value.empty() || value.back() != '%') {
            ADD_FAILURE() << "a level given " << value;
            return;
        }
        const int amount = std::stoi(value.substr(value[0] == '+' ? 1 : 0));
        level = std::clamp(value[0] == '+' || value[0] == '-' ? level + amount : amount, 0, 100);
    }

    ModelStem* Stem(const std::vector<std::string>& params) {
        const auto found = params.empty() ? stems.end() : stems.find(vdjscript::Unquoted(params[0]));
        if (found != stems.end()) return &found->second;
        ADD_FAILURE() << "a stem the model does not know in: " << script_;
        return nullptr;
    }

    void Act(const std::string& command) {
        std::string deck;
        std::vector<std::string> words = Parts(command, deck);
        if (words.empty()) return;
        const std::string verb = words[0];
        std::vector<std::string> params(words.begin() + 1, words.end());
        if (verb == "show_text" && params.size() == 1) {
            spoken.push_back(Said(vdjscript::Unquoted(params[0])));
        } else if (verb == "set" && params.size() == 2) {
            vars[vdjscript::Unquoted(params[0])] = std::stoi(params[1]);
        } else if (verb == "loop" && params.size() == 1) {
            // A loop of the length that is on already ends; any other length
            // is set, on a loaded track.
            const int beats = std::stoi(params[0]);
            if (loop == beats) {
                loop = 0;
            } else if (loaded) {
                loop = beats;
            }
        } else if (verb == "loop_exit" && params.empty()) {
            loop = 0;
        } else if (verb == "hot_cue" && params.size() == 1) {
            // Jumps to a cue that is set; sets one that is not, on a loaded track.
            if (loaded) cues.insert(std::stoi(params[0]));
        } else if (verb.starts_with("effect_")) {
            ModelEffect& effect = effects[EffectOf(deck, params)];
            if (verb == "effect_select" && params.size() == 1) {
                effect.effect += std::stoi(params[0]);
            } else if (verb == "effect_active") {
                Switch(effect.active, params, 0);
            } else if (verb == "effect_slider" && params.size() == 2) {
                Move(effect.sliders.at(std::stoi(params[0])), params[1]);
            } else if (verb == "effect_button" && params.size() == 1) {
                bool& button = effect.buttons.at(std::stoi(params[0]));
                button = !button;
            } else {
                ADD_FAILURE() << "not modelled: " << command;
            }
        } else if (verb == "mute_stem" || verb == "only_stem") {
            if (ModelStem* stem = Stem(params)) Switch(verb == "mute_stem" ? stem->muted : stem->solo, params, 1);
        } else if (verb == "stem" && params.size() == 2) {
            if (ModelStem* stem = Stem(params)) Move(stem->level, params[1]);
        } else if (verb.starts_with("eq_kill_") && bands.count(verb.substr(8))) {
            Switch(bands[verb.substr(8)].killed, params, 0);
        } else if (verb.starts_with("eq_") && bands.count(verb.substr(3)) && params.size() == 1) {
            Move(bands[verb.substr(3)].level, params[0]);
        } else {
            ADD_FAILURE() << "not modelled: " << command;
        }
    }

    bool Ask(const std::string& command) {
        std::string deck;
        std::vector<std::string> words = Parts(command, deck);
        if (words.empty()) return false;
        std::vector<std::string> params(words.begin() + 1, words.end());
        if (words[0] == "var" && params.size() == 2) return vars[vdjscript::Unquoted(params[0])] == std::stoi(params[1]);
        if (words[0] == "effect_active") {
            const std::string key = EffectOf(deck, params);
            asked.insert(key);
            const auto found = effects.find(key);
            return found != effects.end() && found->second.active;
        }
        if (words[0] == "mute_stem" || words[0] == "only_stem") {
            const ModelStem* stem = Stem(params);
            return stem && (words[0] == "mute_stem" ? stem->muted : stem->solo);
        }
        if (words[0].starts_with("eq_kill_") && bands.count(words[0].substr(8))) return bands[words[0].substr(8)].killed;
        if (words[0] == "loop" && params.size() <= 1) return params.empty() ? loop != 0 : loop == std::stoi(params[0]);
        if (words[0] == "has_cue" && params.size() == 1) return cues.count(std::stoi(params[0])) > 0;
        ADD_FAILURE() << "a test the model does not know: " << command;
        return false;
    }

    // A spoken text ("#..."), each back-quoted script in it read.
    std::string Said(const std::string& text) {
        if (!text.starts_with("#")) ADD_FAILURE() << "a text the program does not speak: " << text;
        std::string said;
        for (std::size_t at = 1; at < text.size();) {
            const std::size_t open = text.find('`', at);
            const std::size_t close = open == std::string::npos ? open : text.find('`', open + 1);
            if (close == std::string::npos) {
                said += text.substr(at);
                break;
            }
            said += text.substr(at, open - at) + Reading(text.substr(open + 1, close - open - 1));
            at = close + 1;
        }
        return said;
    }

    // What a script in a text reads: the selected effect or a slider's value
    // of a source or slot. A slot not given reads as "?".
    std::string Reading(const std::string& script) {
        std::string deck;
        std::vector<std::string> words = Parts(script, deck);
        if (words.empty()) return "";
        std::vector<std::string> params(words.begin() + 1, words.end());
        if (words[0] == "get_effect_name" && params.size() <= 1) {
            const std::string key = !deck.empty() ? deck : params.empty() ? "?" : params[0];
            read.insert(key);
            const auto found = effects.find(key);
            return found == effects.end() ? "nothing" : ReadName(key, found->second);
        }
        if (words[0] == "get_effect_slider_text" && !params.empty() && params.size() <= 2) {
            const std::string key = !deck.empty() ? deck : params.size() == 2 ? params[0] : "?";
            read.insert(key + "/" + params.back());
            const auto found = effects.find(key);
            return found == effects.end() ? "nothing" : std::to_string(found->second.sliders.at(std::stoi(params.back()))) + "%";
        }
        ADD_FAILURE() << "a reading the model does not know: " << script;
        return "";
    }

    std::string script_;
};

std::string EffectsText(const std::map<std::string, ModelEffect>& effects) {
    std::ostringstream text;
    for (const auto& [key, effect] : effects) {
        text << key << ": effect " << effect.effect << (effect.active ? " on" : " off") << ", sliders";
        for (int slider = 1; slider <= 4; ++slider) text << ' ' << effect.sliders[slider];
        text << ", buttons";
        for (int button = 1; button <= 8; ++button) text << (effect.buttons[button] ? " on" : " -");
        text << "; ";
    }
    return text.str();
}

// The stems as a DJ hears them: "vocal 100, melody 100 muted, ...".
std::string StemsText(const PadDesk& desk) {
    std::string text;
    for (const std::string& name : kModelStems) {
        const ModelStem& stem = desk.stems.at(name);
        text += (text.empty() ? "" : ", ") + name + " " + std::to_string(stem.level) + (stem.muted ? " muted" : "") +
                (stem.solo ? " solo" : "");
    }
    return text;
}

std::string BandsText(const PadDesk& desk) {
    std::string text;
    for (const std::string& name : kModelBands) {
        const ModelBand& band = desk.bands.at(name);
        text += (text.empty() ? "" : ", ") + name + " " + std::to_string(band.level) + (band.killed ? " killed" : "");
    }
    return text;
}

// The pads of a built-in page by slot ("pad1", "shift_pad3"), as VirtualDJ
// reads them.
std::map<std::string, xmlcheck::XmlItem> PagePads(std::u16string_view file) {
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    EXPECT_TRUE(xmlcheck::ParseXml(std::string(content::BuiltInPadPageBytes(file)), items, error)) << error;
    std::map<std::string, xmlcheck::XmlItem> pads;
    for (const xmlcheck::XmlItem& item : items) {
        if (item.depth == 2 && item.name.find("pad") != std::string::npos) pads[item.name] = item;
    }
    return pads;
}

// What changed between two states of the effects: each effect that changed
// ("2") and each slider that moved ("2/1").
std::set<std::string> Touched(const std::map<std::string, ModelEffect>& before,
                              const std::map<std::string, ModelEffect>& after) {
    std::set<std::string> touched;
    for (const auto& [key, effect] : after) {
        const auto was = before.find(key);
        const ModelEffect old = was == before.end() ? ModelEffect{} : was->second;
        if (was == before.end() || EffectsText({{key, old}}) != EffectsText({{key, effect}})) touched.insert(key);
        for (int slider = 1; slider <= 4; ++slider) {
            if (old.sliders[slider] != effect.sliders[slider]) touched.insert(key + "/" + std::to_string(slider));
        }
    }
    return touched;
}

// Pads 1 to 3 of the effects page choose the slot that the others act on.
// Each pad acts only on the chosen slot, asks only its state and speaks only
// of it: the effect it selected, the slider it moved ("Parameter 2" of slider
// 2). Before any slot is chosen, every pad works on slot 1, so that "Effect
// on." after "Next Effect" starts the effect the DJ just heard named.
TEST(BuiltInPadActions, TheEffectPadsActOnAndSpeakOfTheSlotTheDjChose) {
    const auto pads = PagePads(u"Corvalen Effects.xml");
    const std::regex parameter("Parameter ([1-4])");
    for (const int chosen : {0, 1, 2, 3}) {
        const std::string slot = std::to_string(chosen);
        for (const auto& [id, pad] : pads) {
            if (id == "pad1" || id == "pad2" || id == "pad3") continue;
            SCOPED_TRACE(id + " (" + pad.Attribute("name") + ") with slot " + slot + " chosen");
            PadDesk desk;
            for (const char* key : {"1", "2", "3"}) desk.effects[key].effect = 10 * (key[0] - '0');
            if (chosen != 0) {
                desk.Run(pads.at("pad" + slot).text);
                EXPECT_EQ(desk.read, std::set<std::string>{slot}) << "choosing the slot speaks of another";
                desk.read.clear();
            }
            const auto before = desk.effects;
            desk.Run(pad.text);
            const std::set<std::string> touched = Touched(before, desk.effects);
            for (const std::string& what : desk.read) {
                EXPECT_TRUE(touched.count(what)) << "speaks of " << what << ", acts on " << testing::PrintToString(touched);
            }
            const std::string worked_on = chosen == 0 ? "1" : slot;
            std::set<std::string> slots;
            for (const std::string& what : desk.read) slots.insert("speaks of " + what.substr(0, what.find('/')));
            for (const std::string& what : touched) slots.insert("acts on " + what.substr(0, what.find('/')));
            for (const std::string& what : desk.asked) slots.insert("asks " + what);
            std::erase_if(slots, [&](const std::string& what) { return what.ends_with(" " + worked_on); });
            EXPECT_TRUE(slots.empty()) << testing::PrintToString(slots);
            std::smatch said;
            for (const std::string& text : desk.spoken) {
                if (!std::regex_search(text, said, parameter)) continue;
                const auto moved = std::find_if(touched.begin(), touched.end(), [](const std::string& what) {
                    return what.find('/') != std::string::npos;
                });
                ASSERT_NE(moved, touched.end()) << "says a parameter and moves none: " << text;
                EXPECT_EQ(moved->substr(moved->find('/') + 1), said[1].str()) << text;
            }
        }
    }
}

// Every pad of the microphone, sampler and aux page does what its name says
// to the source it names, and nothing to the others, in each state of the
// three sources' effects: so a pad that switches an effect over where it
// says "Start" or "off" fails in the state where that goes the other way. It
// says its name, reads the effect it selected, or says the state of each
// source.
TEST(BuiltInPadActions, TheMicSamplerAndAuxPadsDoWhatTheirNamesSay) {
    const std::map<std::string, std::string> sources = {{"Microphone", "mic"}, {"Sampler", "sampler"}, {"Aux", "aux"}};
    const std::regex named("(Next|Previous|Start|Stop|Raise|Lower) (Microphone|Sampler|Aux) (?:Effect|Parameter)(?: ([1-4]))?");
    const std::regex button("(Microphone|Sampler|Aux) Button ([1-8])");
    for (const auto& [id, pad] : PagePads(u"Corvalen Mic Sampler aux Effects.xml")) {
        const std::string name = pad.Attribute("name");
        for (int running = 0; running < 8; ++running) {  // one bit for each source whose effect is on
            SCOPED_TRACE(id + " (" + name + ") with effects on: " + std::to_string(running));
            PadDesk desk;
            int bit = 0;
            for (const char* source : {"mic", "sampler", "aux"}) {
                desk.effects[source].effect = 10 * (bit + 1);
                desk.effects[source].active = (running >> bit++) & 1;
            }
            auto expected = desk.effects;
            std::string said = name + ".";
            std::smatch m;
            if (std::regex_match(name, m, named)) {
                const std::string source = sources.at(m[2]);
                ModelEffect& effect = expected.at(source);
                const std::string verb = m[1];
                int& slider = effect.sliders[m[3].matched ? std::stoi(m[3]) : 1];
                if (verb == "Next" || verb == "Previous") effect.effect += verb == "Next" ? 1 : -1;
                if (verb == "Start" || verb == "Stop") effect.active = verb == "Start";
                if (verb == "Raise" || verb == "Lower") slider += verb == "Raise" ? 5 : -5;
                if (verb == "Next") said = ReadName(source, effect);
            } else if (std::regex_match(name, m, button)) {
                bool& pressed = expected.at(sources.at(m[1])).buttons[std::stoi(m[2])];
                pressed = !pressed;
            } else if (name == "All Effects Off") {
                for (auto& [source, effect] : expected) effect.active = false;
            } else if (name == "Effects Status") {
                said.clear();
                const std::pair<std::string, std::string> spokenNames[] = {
                    {"Microphone", "mic"}, {"sampler", "sampler"}, {"aux", "aux"}};
                for (const auto& [word, source] : spokenNames) {
                    said += (said.empty() ? "" : ", ") + word + " effect " + (expected.at(source).active ? "on" : "off");
                }
                said += ".";
            } else {
                ADD_FAILURE() << "a pad this test does not know";
                continue;
            }
            desk.Run(pad.text);
            EXPECT_EQ(EffectsText(desk.effects), EffectsText(expected));
            ASSERT_EQ(desk.spoken.size(), 1u);
            EXPECT_EQ(vdjscript::Lower(desk.spoken[0]), vdjscript::Lower(said));
        }
    }
}

// Pads that bring stems or bands back, pressed after the pads that took them
// away: each brings back every stem or band it speaks of, and a band's reset
// leaves the other bands as they were.
TEST(BuiltInPadActions, PadsThatBringStemsAndBandsBackActOnEachOfThem) {
    using Press = std::pair<std::u16string_view, const char*>;
    constexpr std::u16string_view kStemTransitions = u"Corvalen Stems FX.xml";
    constexpr std::u16string_view kStems = u"Stems FX.xml";
    constexpr std::u16string_view kTempo = u"Corvalen Auto BPM Transitions.xml";
    constexpr std::u16string_view kEqualizer = u"equalizer.xml";
    const std::vector<Press> killAll = {{kEqualizer, "shift_pad1"}, {kEqualizer, "shift_pad3"}, {kEqualizer, "shift_pad5"}};
    const auto then = [](std::vector<Press> presses, Press last) {
        presses.push_back(last);
        return presses;
    };
    struct Case {
        std::string what;
        std::vector<Press> presses;
        std::string stems;  // as StemsText gives them
        std::string bands;  // as BandsText gives them
    };
    const std::string stemsAt70 = "vocal 70, melody 70, rhythm 70, bass 70";
    const std::string flat = "low 50, mid 50, high 50";
    const Case cases[] = {
        {"Restore Stems after a stem loop, an echo-out and a muted bass",
         {{kStemTransitions, "pad5"}, {kStemTransitions, "pad2"}, {kTempo, "pad7"}, {kStemTransitions, "shift_pad3"}},
         stemsAt70,
         flat},
        {"All Stems after a muted stem and a solo",
         {{kStems, "pad1"}, {kStems, "shift_pad4"}, {kStems, "shift_pad8"}},
         "vocal 100, melody 100, rhythm 100, bass 100",
         flat},
        {"Reset All after kills and moves",
         {{kEqualizer, "shift_pad1"}, {kEqualizer, "shift_pad5"}, {kEqualizer, "pad4"}, {kEqualizer, "pad5"},
          {kEqualizer, "pad7"}},
         stemsAt70,
         flat},
        {"Reset Low after three kills", then(killAll, {kEqualizer, "shift_pad2"}), stemsAt70,
         "low 50, mid 50 killed, high 50 killed"},
        {"Reset Middle after three kills", then(killAll, {kEqualizer, "shift_pad4"}), stemsAt70,
         "low 50 killed, mid 50, high 50 killed"},
        {"Reset High after three kills", then(killAll, {kEqualizer, "shift_pad6"}), stemsAt70,
         "low 50 killed, mid 50 killed, high 50"},
    };
    for (const Case& c : cases) {
        PadDesk desk;
        for (auto& [name, stem] : desk.stems) stem.level = 70;
        for (const auto& [page, slot] : c.presses) desk.Run(PagePads(page).at(slot).text);
        EXPECT_EQ(StemsText(desk), c.stems) << c.what;
        EXPECT_EQ(BandsText(desk), c.bands) << c.what;
        EXPECT_EQ(desk.spoken.size(), c.presses.size()) << c.what << ": every pad speaks";
    }
}

// A loop of a size ends a loop of that size that is on, and no loop comes to
// be without a track; a hot cue comes to be only on a loaded track. So a pad
// that switches a loop says whether a loop is on once it ran, and a pad that
// sets a hot cue says "set" only where the cue came to be, and says that it
// is not set where it did not: in each state of the deck, on every page.
TEST(BuiltInPadActions, LoopAndHotCuePadsSayWhatTheyLeft) {
    static const std::regex setsLoop(R"((^|[&?:] *)loop [0-9])");
    static const std::regex setsCue(R"((^|[&?:] *)hot_cue [0-9])");
    static const std::regex loopWords(R"(\bloop (on|off)\b)", std::regex::icase);
    static const std::regex cueNumber(R"(hot_cue ([0-9]+))");
    int loopPads = 0;
    int cuePads = 0;
    for (const std::u16string_view page : content::BuiltInPadPages) {
        for (const auto& [id, pad] : PagePads(page)) {
            const std::string where = core::ToUtf8(page) + " " + id;
            if (std::regex_search(pad.text, setsLoop)) {
                ++loopPads;
                struct State {
                    const char* name;
                    bool loaded;
                    int loop;
                };
                for (const State& state : {State{"no track", false, 0}, State{"no loop", true, 0},
                                           State{"its loop on", true, 4}, State{"a longer loop on", true, 8}}) {
                    SCOPED_TRACE(where + " with " + state.name);
                    PadDesk desk;
                    desk.loaded = state.loaded;
                    desk.loop = state.loop;
                    desk.Run(pad.text);
                    ASSERT_EQ(desk.spoken.size(), 1u);
                    std::smatch said;
                    ASSERT_TRUE(std::regex_search(desk.spoken[0], said, loopWords))
                        << "says nothing of the loop: " << desk.spoken[0];
                    EXPECT_EQ(vdjscript::Lower(said[1].str()), desk.loop != 0 ? "on" : "off") << desk.spoken[0];
                }
            }
            std::smatch cue;
            if (std::regex_search(pad.text, cue, cueNumber) && std::regex_search(pad.text, setsCue)) {
                ++cuePads;
                const int number = std::stoi(cue[1]);
                for (const auto& [name, loaded, set] : {std::tuple{"no track", false, false},
                                                        std::tuple{"the cue not set", true, false},
                                                        std::tuple{"the cue set", true, true}}) {
                    SCOPED_TRACE(where + " with " + name);
                    PadDesk desk;
                    desk.loaded = loaded;
                    if (set) desk.cues.insert(number);
                    desk.Run(pad.text);
                    const bool cameToBe = !set && desk.cues.count(number) > 0;
                    std::string spoken;
                    for (const std::string& text : desk.spoken) spoken += vdjscript::Lower(text) + " ";
                    const bool saysNotSet = spoken.find("not set") != std::string::npos;
                    const bool saysSet = !saysNotSet && spoken.find("set") != std::string::npos;
                    EXPECT_EQ(saysSet, cameToBe) << spoken;
                    EXPECT_EQ(saysNotSet, !set && !cameToBe) << spoken;
                }
            }
        }
    }
    EXPECT_EQ(loopPads, 3) << "the vocal, beats and melody loops of the stem transitions";
    EXPECT_EQ(cuePads, 16) << "the hot cue pads";
}

}  // namespace
