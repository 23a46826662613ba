// The placeholder and macro engine: the init script, the ready-made scripts,
// the order of the steps, and what values from outside may put into a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "content/keymap_tags.h"
#include "content/mapper_macros.h"
#include "content/pad_names.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "support/test_env.h"
#include "vdjlink/vdj_files.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;

constexpr char kProSkin[] = "<settings><skin>Default:Pro</skin></settings>";

content::MapperMacroInputs Inputs() {
    content::MapperMacroInputs in;
    in.VDJSettingsText = FromUtf8(kProSkin);
    for (int n = 1; n <= 10; ++n) {
        const std::u16string digit = core::NumberToText(n % 10);
        in.QuickSelectPadPageList.push_back({u"", u"", u"PadPageQS" + digit, u"page" + digit});
        in.QuickSelectSamplerBankList.push_back({u"", u"", u"SamplerBankQS" + digit, u"bank" + digit});
    }
    return in;
}

std::string Expand(std::string_view text, const content::MapperMacroInputs& in = Inputs()) {
    return ToUtf8(content::ExpandMapperMacros(FromUtf8(text), in));
}

TEST(MapperMacros, InitScript) {
    const std::string base =
        "set $rkeymode 6 & set $swdeckselect 0 & set $numrowmode 0 & set $pagekeymode 0 & set $numpadmode 0 & "
        "set $micmode 0 & set $metronome 0 & set $altnavmode 0 & set $harmonickeymode 0 & set $prelistenswitch 1";
    EXPECT_EQ(Expand("%%VARIBLES%%"), base);

    auto in = Inputs();
    in.VDJSettingsText = u"<skin>Default:Starter</skin>";
    EXPECT_EQ(Expand("%%VARIBLES%%", in), base + " & set $decks42 1");

    in = Inputs();
    in.CorvalenDontAnnouncebrowserWhenUsingPrelisten = u"Yes";
    EXPECT_EQ(Expand("%%VARIBLES%%", in), base.substr(0, base.size() - 1) + "0");

    in = Inputs();
    in.OnInitScript = u"deck 1 play & show_text &quot;#hi&quot;";
    EXPECT_EQ(Expand("%%VARIBLES%%", in), base + " & deck 1 play & show_text &quot;#hi&quot;");

    // Script variables come from VirtualDJ's messages: only numbers go in.
    in = Inputs();
    in.swdeckselect = u"1";
    in.numrowmode = u"-2";
    in.PageKeyMode = u"1.5";
    in.numpadmode = u"1\" />";
    in.micmode = u"1 & deck 1 play";
    in.metronome = u"";
    in.altnavmode = u"1.";
    in.harmonickeymode = u"abc";
    EXPECT_EQ(Expand("%%VARIBLES%%", in),
              "set $rkeymode 6 & set $swdeckselect 1 & set $numrowmode -2 & set $pagekeymode 1.5 & "
              "set $numpadmode 0 & set $micmode 0 & set $metronome 0 & set $altnavmode 0 & "
              "set $harmonickeymode 0 & set $prelistenswitch 1");
}

TEST(MapperMacros, ReadyMadeScripts) {
    const std::u16string bpm = content::DeckChain(u"bpmandkey", u"  ");
    const std::u16string remain = content::DeckChain(u"remain", u"  ");
    const std::u16string info = content::DeckChain(u"info", u" ");
    EXPECT_EQ(bpm.size(), 441u);
    EXPECT_EQ(remain.size(), 417u);
    EXPECT_EQ(info.size(), 397u);
    EXPECT_EQ(content::BrowserPanelScript().size(), 961u);
    EXPECT_TRUE(ToUtf8(bpm).starts_with(
        "get_deck 1 ? set $deckonebpmandkey 1 & repeat_start &quot;MyWait&quot; 50ms 1 & set "
        "$deckonebpmandkey  0 : get_deck 2 ? "));
    EXPECT_TRUE(ToUtf8(bpm).ends_with("set $deckfourbpmandkey  0 : Nothing"));
    EXPECT_TRUE(ToUtf8(info).find("set $deckoneinfo 0 : ") != std::string::npos);

    EXPECT_EQ(Expand("a=\"show_text &quot;^^AnnounceBpmKey^^&quot;\""), "a=\"" + ToUtf8(bpm) + "\"");
    EXPECT_EQ(Expand("show_text &quot;^^AnnounceRemaingTime^^&quot;"), ToUtf8(remain));
    EXPECT_EQ(Expand("show_text &quot;^^AnnounceDeckStatusAndInfo^^&quot;"), ToUtf8(info));
    EXPECT_EQ(Expand("show_text &quot;^^BrowserPanelSelectKnob^^&quot;"), ToUtf8(content::BrowserPanelScript()));
    EXPECT_EQ(Expand("show_text &quot;^^Wait50^^&quot; & show_text &quot;^^Wait1000^^&quot;"),
              "repeat_start &quot;MyWait&quot; 50ms 1 & repeat_start &quot;MyWait&quot; 1000ms 1");
    EXPECT_EQ(Expand("show_text &quot;^^QSPP10^^&quot; show_text &quot;^^QSSB1^^&quot;"),
              "pad_pages &quot;page0&quot; sampler_bank &quot;bank1&quot;");
}

TEST(MapperMacros, TokensOutsideTheVocabularyStay) {
    const char* kept[] = {
        "",
        "%%KeymapSwitcherHelp%% %%AccessKeysMapperSelected%% @Crossfade@ #Hello",
        "show_text \"^^Wait50^^\"",          // plain quotes
        "^^Wait50^^",                        // no wrapper
        "show_text &quot;^^wait50^^&quot;",  // other case
        "%%PadPageQS11%% %%varibles%%",      // no such entry / other case
        "%%CustomAccessKeysMapperSelected%%",  // default title
    };
    for (const char* text : kept) EXPECT_EQ(Expand(text), text) << text;
}

TEST(MapperMacros, OrderOfTheSteps) {
    auto in = Inputs();
    // The talk-over, quick-select and name steps follow the init script, so
    // its macros and placeholders are expanded; the wait macros came
    // before it, so a wait macro stays.
    in.OnInitScript =
        u"show_text &quot;^^QSPP1^^&quot; & %%talkoverlevel%% & %%PadPageQS2%% & show_text &quot;^^Wait50^^&quot;";
    EXPECT_TRUE(Expand("%%VARIBLES%%", in)
                    .ends_with(" & pad_pages &quot;page1&quot; & 30 & page2 & show_text &quot;^^Wait50^^&quot;"));

    // The names the user typed go in as typed: a page name or a bank name
    // holding an earlier or a later entry's placeholder, and the keymap's
    // title holding one, keep it.
    in = Inputs();
    in.QuickSelectPadPageList[0].Value = u"%%PadPageQS3%%";
    in.QuickSelectPadPageList[2].Value = u"%%PadPageQS1%%";
    in.QuickSelectSamplerBankList[1].Value = u"%%PadPageQS1%%";
    in.KeymapTitle = u"%%PadPageQS1%% %%SamplerBankQS3%%";
    EXPECT_EQ(Expand("%%PadPageQS1%%|%%PadPageQS3%%|%%SamplerBankQS2%%|%%CustomAccessKeysMapperSelected%%", in),
              "%%PadPageQS3%%|%%PadPageQS1%%|%%PadPageQS1%%|"
              "%%CustomKeymapTitleSelected%%%%PadPageQS1%% %%SamplerBankQS3%%");

    // The title keeps its blanks.
    in = Inputs();
    in.KeymapTitle = u" My Map";
    EXPECT_EQ(Expand("%%CustomAccessKeysMapperSelected%%", in), "%%CustomKeymapTitleSelected%% My Map");
}

TEST(MapperMacros, ValuesFromOutsideCannotBreakTheMap) {
    auto in = Inputs();
    in.KeymapTitle = u"A \"B\" `C` & <D>";
    EXPECT_EQ(Expand("%%CustomAccessKeysMapperSelected%%", in), "%%CustomKeymapTitleSelected%%A B C &amp; &lt;D&gt;");
    // A bar would part the token's value in two, also one written as an entity.
    in.KeymapTitle = u"Live|Club &#124;Set";
    EXPECT_EQ(Expand("%%CustomAccessKeysMapperSelected%%", in), "%%CustomKeymapTitleSelected%%Live Club  Set");
    in.QuickSelectPadPageList[0].Value = u"x\" action=\"deck 1 play";
    EXPECT_EQ(Expand("pad_pages &quot;%%PadPageQS1%%&quot;", in), "pad_pages &quot;x action=deck 1 play&quot;");

    // Quotes written as entities are quotes all the same once VirtualDJ
    // decodes the attribute: they go like the plain ones, and every "&" left
    // is escaped, so nothing decodes into a quote or a script.
    const struct {
        std::u16string value;
        std::string written;
    } cases[] = {
        {u"My &quot;Pro&quot; Map", "My Pro Map"},
        {u"x&#34; & deck 1 play & show_text &#34;y", "x &amp; deck 1 play &amp; show_text y"},
        {u"&#96;get_build&#x60; &#X60;", "get_build &amp;#X60;"},
        {u"&amp;quot; &amp;#96;", "&amp;quot; &amp;#96;"},  // decoded once, as VirtualDJ decodes it
        {u"Rock &amp; Roll &apos;n&apos; <b>", "Rock &amp; Roll &apos;n&apos; &lt;b&gt;"},
        {u"a\tb&#10;c&#0;d", "a b cd"},
    };
    for (const auto& c : cases) {
        in = Inputs();
        in.QuickSelectSamplerBankList[0].Value = c.value;
        in.KeymapTitle = c.value;
        EXPECT_EQ(Expand("sampler_bank &quot;%%SamplerBankQS1%%&quot;", in), "sampler_bank &quot;" + c.written + "&quot;")
            << ToUtf8(c.value);
        EXPECT_EQ(Expand("%%CustomAccessKeysMapperSelected%%", in), "%%CustomKeymapTitleSelected%%" + c.written)
            << ToUtf8(c.value);
    }
    in = Inputs();
    in.TalkoverLevel = u"50\" />";
    in.TalkoverTime = u"200";
    EXPECT_EQ(Expand("mic_talkover %%talkoverlevel%%% %%talkovertime%%ms", in), "mic_talkover 30% 200ms");
}

TEST(MapperMacros, FixedTalkoverScriptTakesTheSettings) {
    auto in = Inputs();
    in.TalkoverLevel = u"50";
    in.TalkoverTime = u"200";
    const std::string script = "set $dmmvt 1 & mic_talkover 30% 400ms ";
    EXPECT_EQ(Expand("a=\"" + script + "x\" b=\"" + script + "y\" c=\"set $dmmvt 1 & mic_talkover 20% 100ms z\"", in),
              "a=\"set $dmmvt 1 & mic_talkover 50% 200ms x\" b=\"set $dmmvt 1 & mic_talkover 50% 200ms y\" "
              "c=\"set $dmmvt 1 & mic_talkover 20% 100ms z\"");
    // "ms" right before the closing quote: the end marker lies far away, the
    // old value is too long, nothing changes.
    const std::string late = "a=\"set $dmmvt 1 & mic_talkover 30% 400ms\" b=\"wait 100ms x\"";
    EXPECT_EQ(Expand(late, in), late);
}

TEST(MapperMacros, SameInputsGiveTheSameText) {
    const std::string text = "%%VARIBLES%% show_text &quot;^^QSSB10^^&quot; show_text &quot;@DeckOnePadOne@&quot; 40ms";
    EXPECT_EQ(Expand(text), Expand(text));
    EXPECT_EQ(Expand(text).find("%%"), std::string::npos);
}

// The steps one after another, each a replace-all over the whole text: what
// the expansion's scans must give for any text and any inputs.
std::u16string StepByStep(std::u16string text, const content::MapperMacroInputs& in) {
    const auto replace = [&text](std::u16string_view what, std::u16string_view with) {
        text = core::ReplaceAll(text, what, with);
    };
    const auto macro = [](std::u16string_view name) {
        return u"show_text &quot;^^" + std::u16string(name) + u"^^&quot;";
    };
    const std::u16string init = content::BuildInitScript(in);
    replace(macro(u"AnnounceBpmKey"), content::DeckChain(u"bpmandkey", u"  "));
    replace(macro(u"AnnounceRemaingTime"), content::DeckChain(u"remain", u"  "));
    replace(macro(u"AnnounceDeckStatusAndInfo"), content::DeckChain(u"info", u" "));
    replace(macro(u"BrowserPanelSelectKnob"), content::BrowserPanelScript());
    for (std::u16string ms : {u"50", u"100", u"500", u"1000"}) {
        replace(macro(u"Wait" + ms), u"repeat_start &quot;MyWait&quot; " + ms + u"ms 1");
    }
    replace(u"%%VARIBLES%%", init);
    const std::u16string level = content::PlainNumberOr(in.TalkoverLevel, u"30");
    const std::u16string time = content::PlainNumberOr(in.TalkoverTime, u"400");
    replace(u"%%talkoverlevel%%", level);
    replace(u"%%talkovertime%%", time);
    for (int n = 1; n <= 10; ++n) {
        replace(macro(u"QSPP" + core::NumberToText(n)),
                u"pad_pages &quot;%%PadPageQS" + core::NumberToText(n % 10) + u"%%&quot;");
    }
    for (int n = 1; n <= 10; ++n) {
        replace(macro(u"QSSB" + core::NumberToText(n)),
                u"sampler_bank &quot;%%SamplerBankQS" + core::NumberToText(n % 10) + u"%%&quot;");
    }
    text = content::ReplacePadNameAnnouncements(text);
    // The user's names in one scan: at each place the first name whose
    // placeholder starts there.
    std::vector<std::pair<std::u16string, std::u16string>> names;
    if (in.KeymapTitle != content::kDefaultKeymapTitle) {
        names.emplace_back(u"%%CustomAccessKeysMapperSelected%%", content::KeymapSwitchToken(in.KeymapTitle));
    }
    for (const auto* list : {&in.QuickSelectPadPageList, &in.QuickSelectSamplerBankList}) {
        for (const core::QuickSelectEntry& entry : *list) {
            if (!entry.SettingName.empty()) names.emplace_back(u"%%" + entry.SettingName + u"%%", content::MapSafeText(entry.Value));
        }
    }
    std::u16string named;
    for (std::size_t at = 0; at < text.size();) {
        const auto name = text[at] != u'%' ? names.end() : std::find_if(names.begin(), names.end(), [&](const auto& n) {
            return std::u16string_view(text).substr(at).starts_with(n.first);
        });
        if (name == names.end()) {
            named += text[at++];
        } else {
            named += name->second;
            at += name->first.size();
        }
    }
    text = named;
    constexpr std::u16string_view kTalkover = u"set $dmmvt 1 & mic_talkover";
    const std::u16string old(core::Trim(core::GetStringBetweenTwoStrings(text, kTalkover, u"ms ", 1), u" "));
    if (!old.empty() && old.size() <= 12) {
        replace(std::u16string(kTalkover) + u" " + old + u"ms ",
                std::u16string(kTalkover) + u" " + level + u"% " + time + u"ms ");
    }
    return text;
}

// Texts and inputs made of the engine's patterns, whole or cut, so that
// steps meet each other's output, patterns overlap and removals join their
// neighbours: the scans give exactly what the steps give.
TEST(MapperMacros, ScansGiveWhatTheStepsGive) {
    const std::vector<std::u16string> patterns = {
        u"show_text &quot;^^QSPP1^^&quot;", u"show_text &quot;^^QSSB2^^&quot;", u"show_text &quot;^^Wait50^^&quot;",
        u"show_text &quot;^^AnnounceBpmKey^^&quot;", u"%%VARIBLES%%", u"%%talkoverlevel%%", u"%%talkovertime%%",
        u"%%PadPageQS1%%", u"%%PadPageQS2%%", u"%%SamplerBankQS3%%", u"%%CustomAccessKeysMapperSelected%%",
        u"show_text &quot;@DeckOnePadOne@&quot; 40ms", u"show_text &quot;@SamplePadTwoName@&quot; 40ms",
        u"set $dmmvt 1 & mic_talkover 30% 400ms ", u"Nothing", u"40", u"a", u" "};
    std::mt19937 random(20261214);
    const auto piecesText = [&](int most) {
        std::u16string text;
        const int count = static_cast<int>(random() % (most + 1));
        for (int i = 0; i < count; ++i) {
            const std::u16string& pattern = patterns[random() % patterns.size()];
            const std::size_t cut = random() % (pattern.size() + 1);
            switch (random() % 4) {
                case 0: text += pattern.substr(0, cut); break;
                case 1: text += pattern.substr(cut); break;
                default: text += pattern;
            }
        }
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        content::MapperMacroInputs in = Inputs();
        if (round % 2) in.OnInitScript = piecesText(4);
        if (round % 3 == 0) in.TalkoverLevel = piecesText(1);
        if (round % 5 == 0) in.TalkoverTime = piecesText(1);
        if (round % 4 == 0) in.KeymapTitle = piecesText(2);
        for (auto* list : {&in.QuickSelectPadPageList, &in.QuickSelectSamplerBankList}) {
            for (core::QuickSelectEntry& entry : *list) {
                if (random() % 3 == 0) entry.Value = piecesText(2);
            }
        }
        if (round % 7 == 0) in.QuickSelectPadPageList.push_back(in.QuickSelectPadPageList[random() % 10]);
        const std::u16string text = piecesText(24);
        ASSERT_EQ(ToUtf8(content::ExpandMapperMacros(text, in)), ToUtf8(StepByStep(text, in)))
            << "text: " << ToUtf8(text) << "\ninit: " << ToUtf8(in.OnInitScript);
    }

    // What a single scan would miss: the init script's first letter ends a
    // pad-name token; an earlier step takes the "%%" two placeholders share.
    // A page name, or an empty one, that would complete a placeholder with
    // the text around it completes none.
    auto in = Inputs();
    in.QuickSelectPadPageList[0].Value = u"Q";
    in.QuickSelectPadPageList[2].Value = u"";
    for (const char* text : {"show_text &quot;@DeckOnePadOne@&quot; 40m%%VARIBLES%%", "%%PadPage%%PadPageQS1%%S2%%",
                             "%%PadPa%%PadPageQS3%%geQS4%%", "%%talkovertime%%VARIBLES%%"}) {
        EXPECT_EQ(Expand(text, in), ToUtf8(StepByStep(FromUtf8(text), in))) << text;
        EXPECT_NE(Expand(text, in), text) << text;
    }

    // The program's own keyboard map, with inputs that meet its tokens.
    const std::u16string map = FromUtf8(vdjlink::AccessKeysTemplate());
    in = Inputs();
    EXPECT_EQ(content::ExpandMapperMacros(map, in), StepByStep(map, in));
    in.OnInitScript =
        u"show_text &quot;^^QSPP2^^&quot; & %%PadPageQS4%% & %%talkovertime%% & "
        u"show_text &quot;@DeckOnePadOne@&quot; 40m";
    in.TalkoverLevel = u"40";
    in.QuickSelectPadPageList[0].Value = u"a";
    in.QuickSelectPadPageList[1].Value = u"";
    in.KeymapTitle = u"%%PadPageQS5%%";
    EXPECT_EQ(content::ExpandMapperMacros(map, in), StepByStep(map, in));
}

// The current inputs: the settings under their lock, VirtualDJ's settings
// and the custom keymap's title from the files.
TEST(MapperMacros, ReadsTheCurrentSettingsAndFiles) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents() + u"\\VirtualDJ";
    folders.Write(docs + u"\\settings.xml", std::string(kProSkin) + std::string(200, ' '));
    folders.Write(docs + u"\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml", "<mapper>");
    folders.Write(docs + u"\\Mappers\\KEYBOARD - CustomAccessKeys.xml", "<info>Mine</info>");
    core::Identity().VDJDocsPath = docs;
    core::ResetSettings();
    core::WithSettings([](core::Settings& s) {
        s.micmode = u"3";
        s.QuickSelectSamplerBankList.push_back({u"", u"", u"SamplerBankQS1", u"drums"});
    });
    EXPECT_EQ(ToUtf8(content::ProcessMapperPlaceholders(u"%%VARIBLES%%|%%SamplerBankQS1%%|%%CustomAccessKeysMapperSelected%%")),
              "set $rkeymode 6 & set $swdeckselect 0 & set $numrowmode 0 & set $pagekeymode 0 & set $numpadmode 0 & "
              "set $micmode 3 & set $metronome 0 & set $altnavmode 0 & set $harmonickeymode 0 & set $prelistenswitch 1"
              "|drums|%%CustomKeymapTitleSelected%%Mine");
    core::ResetSettings();
    core::Identity().VDJDocsPath.clear();
}

}  // namespace
