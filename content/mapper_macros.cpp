#include "content/mapper_macros.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "content/keymap_tags.h"
#include "content/pad_names.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "vdjlink/attribute_text.h"
#include "vdjsettings/settings_text.h"

namespace content {

namespace {

constexpr std::u16string_view kBrowserPanelScript =
    u"param_smaller 0 ? browser_window &apos;folders&apos; ? browser_window &apos;songs&apos; : browser_window "
    u"&apos;songs&apos; ? browser_window &apos;sideview&apos; & sideview &apos;sidelist&apos; : sideview "
    u"&apos;sidelist&apos; ? sideview &apos;automix&apos; : sideview &apos;automix&apos; ? sideview "
    u"&apos;karaoke&apos; : sideview &apos;karaoke&apos; ? browser_window &apos;songs&apos; : sideview "
    u"&apos;remixes&apos; ? browser_window &apos;folders&apos; : browser_window &apos;folders&apos; : "
    u"browser_window &apos;songs&apos; ? browser_window &apos;folders&apos; : browser_window &apos;folders&apos; ? "
    u"browser_window &apos;sideview&apos; & sideview &apos;karaoke&apos; : sideview &apos;karaoke&apos; ? sideview "
    u"&apos;automix&apos; : sideview &apos;automix&apos; ? sideview &apos;sidelist&apos; : sideview "
    u"&apos;sidelist&apos; ? browser_window &apos;songs&apos; : sideview &apos;remixes&apos; ? browser_window "
    u"&apos;songs&apos; : browser_window &apos;folders&apos;";

std::u16string ShowTextMacro(std::u16string_view name) {
    return u"show_text &quot;^^" + std::u16string(name) + u"^^&quot;";
}

}  // namespace

std::u16string PlainNumberOr(std::u16string_view value, std::u16string_view fallback) {
    std::size_t i = 0;
    if (i < value.size() && value[i] == u'-') ++i;
    std::size_t digits = 0;
    bool point = false;
    bool digitBeforePoint = false;
    for (; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'.' && !point && digits > 0) {
            point = true;
            digitBeforePoint = true;
            digits = 0;
        } else {
            return std::u16string(fallback);
        }
    }
    if (digits == 0 || (point && !digitBeforePoint) || value.size() > 20) return std::u16string(fallback);
    return std::u16string(value);
}

std::u16string MapSafeText(std::u16string_view value) { return vdjlink::QuotedScriptText(value); }

std::u16string KeymapSwitchToken(std::u16string_view title) {
    // The bars go after the title is made safe, which decodes an entity such
    // as "&#124;" into a bar.
    return u"%%CustomKeymapTitleSelected%%" + core::ReplaceAll(MapSafeText(title), u"|", u" ");
}

MapperMacroInputs CurrentMapperMacroInputs() {
    MapperMacroInputs in;
    core::WithSettings([&](const core::Settings& s) {
        in.swdeckselect = s.swdeckselect;
        in.numrowmode = s.numrowmode;
        in.PageKeyMode = s.PageKeyMode;
        in.numpadmode = s.numpadmode;
        in.micmode = s.micmode;
        in.metronome = s.metronome;
        in.altnavmode = s.altnavmode;
        in.harmonickeymode = s.harmonickeymode;
        in.CorvalenDontAnnouncebrowserWhenUsingPrelisten = s.CorvalenDontAnnouncebrowserWhenUsingPrelisten;
        in.OnInitScript = s.OnInitScript;
        in.TalkoverLevel = s.TalkoverLevel;
        in.TalkoverTime = s.TalkoverTime;
        in.QuickSelectPadPageList = s.QuickSelectPadPageList;
        in.QuickSelectSamplerBankList = s.QuickSelectSamplerBankList;
    });
    in.VDJSettingsText = vdjsettings::ReadVDJSettings();
    in.KeymapTitle = GetInfoTagDataFromCustomKeymap();
    return in;
}

std::u16string BuildInitScript(const MapperMacroInputs& in) {
    const std::u16string_view fallback = u"0";
    std::u16string script = u"set $rkeymode 6 & set $swdeckselect " + PlainNumberOr(in.swdeckselect, fallback);
    // Each variable is spelt as the keyboard maps spell it (the setting
    // PageKeyMode keeps $pagekeymode).
    const std::pair<std::u16string_view, const std::u16string*> others[] = {
        {u"numrowmode", &in.numrowmode}, {u"pagekeymode", &in.PageKeyMode}, {u"numpadmode", &in.numpadmode},
        {u"micmode", &in.micmode},       {u"metronome", &in.metronome},     {u"altnavmode", &in.altnavmode},
        {u"harmonickeymode", &in.harmonickeymode}};
    for (const auto& [name, value] : others) {
        script += u" & set $";
        script += name;
        script += u" ";
        script += PlainNumberOr(*value, fallback);
    }
    script += in.CorvalenDontAnnouncebrowserWhenUsingPrelisten == u"yes" ? u" & set $prelistenswitch 1"
                                                                         : u" & set $prelistenswitch 0";
    if (in.VDJSettingsText.find(u">Default:Pro</skin>") == std::u16string::npos) script += u" & set $decks42 1";
    if (!in.OnInitScript.empty()) script += u" & " + in.OnInitScript;
    return script;
}

std::u16string DeckChain(std::u16string_view stem, std::u16string_view blanks) {
    static constexpr std::u16string_view kWords[] = {u"one", u"two", u"three", u"four"};
    std::u16string chain;
    for (int d = 1; d <= 4; ++d) {
        const std::u16string variable = u"$deck" + std::u16string(kWords[d - 1]) + std::u16string(stem);
        chain += u"get_deck " + core::NumberToText(d) + u" ? set " + variable +
                 u" 1 & repeat_start &quot;MyWait&quot; 50ms 1 & set " + variable + std::u16string(blanks) + u"0 : ";
    }
    chain += u"Nothing";
    return chain;
}

std::u16string_view BrowserPanelScript() { return kBrowserPanelScript; }

namespace {

// One step of the expansion: its patterns with their replacements. A step
// of one pattern is a replace-all; the pad-name step and the step of the
// user's names have many, found together left to right.
struct MacroStep {
    std::vector<std::pair<std::u16string, std::u16string>> rules;
    bool padNames = false;  // the pad-name step, applied by its own one-scan rewrite
};

std::vector<MacroStep> MacroSteps(const MapperMacroInputs& in, std::u16string_view level, std::u16string_view time) {
    std::vector<MacroStep> steps;
    const auto add = [&](std::u16string what, std::u16string with) {
        steps.push_back({{{std::move(what), std::move(with)}}});
    };

    // The init script, built before any step runs; its own macros and
    // placeholders are expanded by the steps after the one that puts it in.
    std::u16string initScript = BuildInitScript(in);

    // Announcement and pause macros.
    add(ShowTextMacro(u"AnnounceBpmKey"), DeckChain(u"bpmandkey", u"  "));
    add(ShowTextMacro(u"AnnounceRemaingTime"), DeckChain(u"remain", u"  "));
    add(ShowTextMacro(u"AnnounceDeckStatusAndInfo"), DeckChain(u"info", u" "));
    add(ShowTextMacro(u"BrowserPanelSelectKnob"), std::u16string(kBrowserPanelScript));
    for (std::u16string_view ms : {u"50", u"100", u"500", u"1000"}) {
        add(ShowTextMacro(u"Wait" + std::u16string(ms)),
            u"repeat_start &quot;MyWait&quot; " + std::u16string(ms) + u"ms 1");
    }

    add(u"%%VARIBLES%%", std::move(initScript));

    // Talk-over level and time, numbers only.
    add(u"%%talkoverlevel%%", std::u16string(level));
    add(u"%%talkovertime%%", std::u16string(time));

    // Quick-select macros become the placeholders of the quick-select
    // values, which the names' step fills; the tenth key is 0.
    for (int n = 1; n <= 10; ++n) {
        add(ShowTextMacro(u"QSPP" + core::NumberToText(n)),
            u"pad_pages &quot;%%PadPageQS" + core::NumberToText(n % 10) + u"%%&quot;");
    }
    for (int n = 1; n <= 10; ++n) {
        add(ShowTextMacro(u"QSSB" + core::NumberToText(n)),
            u"sampler_bank &quot;%%SamplerBankQS" + core::NumberToText(n % 10) + u"%%&quot;");
    }

    // Pad-name tokens.
    MacroStep padNames;
    padNames.padNames = true;
    for (const PadNameToken& token : PadNameTokens()) {
        padNames.rules.emplace_back(PadNameTokenAction(token), PadNamePulse(token));
    }
    steps.push_back(std::move(padNames));

    // The names the user typed, last and in one scan, so that no name is
    // searched for a placeholder: the custom keymap's title, announced when
    // switching to it, then the quick-select values, pad pages first, each
    // entry in list order (the first of two entries of one name wins).
    MacroStep names;
    if (in.KeymapTitle != kDefaultKeymapTitle) {
        names.rules.emplace_back(u"%%CustomAccessKeysMapperSelected%%", KeymapSwitchToken(in.KeymapTitle));
    }
    for (const auto* list : {&in.QuickSelectPadPageList, &in.QuickSelectSamplerBankList}) {
        for (const core::QuickSelectEntry& entry : *list) {
            if (entry.SettingName.empty()) continue;
            names.rules.emplace_back(u"%%" + entry.SettingName + u"%%", MapSafeText(entry.Value));
        }
    }
    if (!names.rules.empty()) steps.push_back(std::move(names));
    return steps;
}

// The patterns of a step replaced in one scan, left to right: at each place
// the shortest pattern that starts there (the first of equal ones); what is
// put in is not searched.
std::u16string ReplaceTogether(std::u16string_view text, const MacroStep& step) {
    // Most texts hold none of the patterns: they are looked through once per
    // pattern, not once per place.
    const auto occurs = [text](const auto& rule) { return text.find(rule.first) != std::u16string_view::npos; };
    if (std::none_of(step.rules.begin(), step.rules.end(), occurs)) return std::u16string(text);
    std::u16string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::pair<std::u16string, std::u16string>* found = nullptr;
        for (const auto& rule : step.rules) {
            if (text[at] == rule.first.front() && text.substr(at).starts_with(rule.first) &&
                (found == nullptr || rule.first.size() < found->first.size())) {
                found = &rule;
            }
        }
        if (found == nullptr) continue;
        out.append(text.substr(copied, at - copied));
        out += found->second;
        copied = at + found->first.size();
        at = copied - 1;
    }
    out.append(text.substr(copied));
    return out;
}

// A step applied on its own, as the sequence of steps would apply it.
void ApplyStep(std::u16string& text, const MacroStep& step) {
    if (step.padNames) {
        text = ReplacePadNameAnnouncements(text);
        return;
    }
    if (step.rules.size() > 1) {
        text = ReplaceTogether(text, step);
        return;
    }
    const auto& [what, with] = step.rules.front();
    if (text.find(what) != std::u16string::npos) text = core::ReplaceAll(text, what, with);
}

// Whether one pattern is the start of the other, so that both would be
// found at one place.
bool OneStartsOther(std::u16string_view a, std::u16string_view b) { return a.starts_with(b) || b.starts_with(a); }

// Whether an occurrence of `what` can cross an edge of a text `inserted`
// put between any other texts (an empty one joins its neighbours).
bool CanCrossEdge(std::u16string_view inserted, std::u16string_view what) {
    if (inserted.empty()) return true;
    // Starting inside the inserted text (or at its start) and ending after it.
    for (std::size_t k = inserted.find(what.front()); k != std::u16string_view::npos;
         k = inserted.find(what.front(), k + 1)) {
        if (inserted.size() - k < what.size() && what.starts_with(inserted.substr(k))) return true;
    }
    // Starting before it and ending inside it or after it.
    for (std::size_t q = what.find(inserted.front(), 1); q != std::u16string_view::npos;
         q = what.find(inserted.front(), q + 1)) {
        const std::size_t n = std::min(inserted.size(), what.size() - q);
        if (what.substr(q, n) == inserted.substr(0, n)) return true;
    }
    return false;
}

}  // namespace

// The patterns of consecutive steps, replaced in one scan of the text, with
// their characters in a tree for finding which one starts at a place. No
// pattern of a pass is the start of another (the pad-name tokens end in
// "@&quot; 40ms", and patterns of different steps are kept apart), but for
// two entries of one name, of which the first counts.
struct MapperMacroPass {
    // A character of the tree: its first follower, the next alternative to
    // it, and the rule whose pattern ends with it.
    struct Node {
        char16_t c = 0;
        std::uint32_t first = 0, sibling = 0;  // 0: none
        std::int32_t rule = -1;
    };
    std::vector<MacroStep> steps;  // as given, for a text the scan cannot serve
    std::vector<std::u16string> patterns;
    std::vector<std::u16string> replacements;  // already carried through the later steps of the pass
    std::vector<std::size_t> stepOfRule;
    std::vector<Node> nodes;
    std::vector<bool> startsPattern = std::vector<bool>(0x10000);

    // The follower of `node` for `c`, or 0.
    std::uint32_t Next(std::uint32_t node, char16_t c) const {
        for (std::uint32_t n = nodes[node].first; n != 0; n = nodes[n].sibling) {
            if (nodes[n].c == c) return n;
        }
        return 0;
    }

    void Index() {
        std::size_t total = 1;
        for (const std::u16string& pattern : patterns) total += pattern.size();
        nodes.reserve(total);
        nodes.emplace_back();
        for (std::size_t r = 0; r < patterns.size(); ++r) {
            std::uint32_t node = 0;
            for (char16_t c : patterns[r]) {
                std::uint32_t next = Next(node, c);
                if (next == 0) {
                    next = static_cast<std::uint32_t>(nodes.size());
                    nodes.push_back({c, 0, nodes[node].first, -1});
                    nodes[node].first = next;
                }
                node = next;
            }
            if (nodes[node].rule < 0) nodes[node].rule = static_cast<std::int32_t>(r);  // the first of equal ones
            startsPattern[patterns[r].front()] = true;
        }
    }

    // The rule whose pattern starts at `at`, or -1.
    std::int32_t RuleAt(std::u16string_view text, std::size_t at) const {
        if (!startsPattern[text[at]]) return -1;
        std::uint32_t node = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            node = Next(node, text[i]);
            if (node == 0) return -1;
            if (nodes[node].rule >= 0) return nodes[node].rule;
        }
        return -1;
    }

    // Every pattern replaced in one scan into `out`; what was put in is not
    // searched. Where a pattern of an earlier step starts inside the one
    // found, the steps one after another would have replaced that one
    // first: such a text goes through the steps of the pass one by one.
    // False, with `out` untouched, when the text stays as it is.
    bool Apply(std::u16string_view text, std::u16string& out) const {
        std::size_t copied = 0;
        bool found = false;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const std::int32_t rule = RuleAt(text, at);
            if (rule < 0) continue;
            const std::size_t end = at + patterns[rule].size();
            for (std::size_t inside = at + 1; inside < end; ++inside) {
                const std::int32_t other = RuleAt(text, inside);
                if (other >= 0 && stepOfRule[other] < stepOfRule[rule]) {
                    out.assign(text);
                    for (const MacroStep& step : steps) ApplyStep(out, step);
                    return true;
                }
            }
            if (!found) {
                out.clear();
                out.reserve(text.size() + text.size() / 4);
                found = true;
            }
            out.append(text.substr(copied, at - copied));
            out += replacements[rule];
            copied = end;
            at = end - 1;
        }
        if (found) out.append(text.substr(copied));
        return found;
    }
};

MapperMacroPlan::MapperMacroPlan() = default;
MapperMacroPlan::MapperMacroPlan(MapperMacroPlan&&) noexcept = default;
MapperMacroPlan& MapperMacroPlan::operator=(MapperMacroPlan&&) noexcept = default;
MapperMacroPlan::~MapperMacroPlan() = default;

MapperMacroPlan PlanMapperMacros(const MapperMacroInputs& in) {
    MapperMacroPlan plan;
    plan.TalkoverLevel = PlainNumberOr(in.TalkoverLevel, u"30");
    plan.TalkoverTime = PlainNumberOr(in.TalkoverTime, u"400");
    const std::vector<MacroStep> steps = MacroSteps(in, plan.TalkoverLevel, plan.TalkoverTime);

    // Consecutive steps share a pass while the scan gives what the steps one
    // after another give: no pattern of a step is the start of one of an
    // earlier step of the pass or the other way round, and none can cross an
    // edge of what an earlier step put in. What an earlier step puts in is
    // carried through the later steps of the pass when the pass is planned.
    MapperMacroPass pass;
    const auto fitsPass = [&pass](const MacroStep& step) {
        for (const auto& [what, with] : step.rules) {
            for (const std::u16string& earlier : pass.patterns) {
                if (OneStartsOther(earlier, what)) return false;
            }
            for (const std::u16string& inserted : pass.replacements) {
                if (CanCrossEdge(inserted, what)) return false;
            }
        }
        return true;
    };
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (!pass.patterns.empty() && !fitsPass(steps[s])) {
            pass.Index();
            plan.passes.push_back(std::move(pass));
            pass = MapperMacroPass{};
        }
        for (std::u16string& inserted : pass.replacements) ApplyStep(inserted, steps[s]);
        for (const auto& [what, with] : steps[s].rules) {
            pass.patterns.push_back(what);
            pass.replacements.push_back(with);
            pass.stepOfRule.push_back(pass.steps.size());
        }
        pass.steps.push_back(steps[s]);
    }
    pass.Index();
    plan.passes.push_back(std::move(pass));
    return plan;
}

std::u16string ExpandMapperMacros(std::u16string_view mapText, const MapperMacroPlan& plan) {
    // Each pass reads the last text written and writes into the other
    // buffer.
    std::u16string text;
    std::u16string spare;
    std::u16string_view current = mapText;
    bool changed = false;
    for (const MapperMacroPass& pass : plan.passes) {
        if (!pass.Apply(current, spare)) continue;
        text.swap(spare);
        current = text;
        changed = true;
    }
    if (!changed) text.assign(mapText);

    // A fixed talk-over script: every copy of the first one takes the
    // current level and time.
    constexpr std::u16string_view kTalkover = u"set $dmmvt 1 & mic_talkover";
    const std::u16string old(core::Trim(core::GetStringBetweenTwoStrings(text, kTalkover, u"ms ", 1), u" "));
    if (!old.empty() && old.size() <= 12) {
        const std::u16string fresh =
            std::u16string(kTalkover) + u" " + plan.TalkoverLevel + u"% " + plan.TalkoverTime + u"ms ";
        core::ReplaceAllInto(spare, text, std::u16string(kTalkover) + u" " + old + u"ms ", fresh);
        text.swap(spare);
    }
    return text;
}

std::u16string ExpandMapperMacros(std::u16string_view mapText, const MapperMacroInputs& in) {
    return ExpandMapperMacros(mapText, PlanMapperMacros(in));
}

std::u16string ProcessMapperPlaceholders(std::u16string_view mapText) {
    return ExpandMapperMacros(mapText, CurrentMapperMacroInputs());
}

}  // namespace content
