// Any custom keymap title, quick-select page and bank name, word of the
// user's language and announced browser field text, put into the maps that
// VirtualDJ runs: read as VirtualDJ reads them (each action attribute
// decoded once), the written map has exactly the script that the same map
// has with harmless texts in their place. Around every action the file is
// the same, every action has the same double quotes and, inside each quoted
// text, the same back quotes; so an inserted text stands only inside its
// quotes and can start no script. A text made of plain characters reads
// back as it went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "broadcast/browser_info.h"
#include "content/mapper_macros.h"
#include "core/text.h"
#include "localization/language_load.h"
#include "vdjlink/attribute_text.h"
#include "vdjlink/vdj_files.h"

namespace {

// A text cut into what lies around the action attributes and the actions
// themselves, each decoded. An action ends at the first double quote, as
// every reader ends it.
struct Cut {
    std::u16string frame;
    std::vector<std::u16string> actions;
};

Cut CutActions(std::u16string_view text) {
    constexpr std::u16string_view kOpen = u"action=\"";
    Cut cut;
    std::size_t at = 0;
    for (std::size_t open = text.find(kOpen); open != std::u16string_view::npos; open = text.find(kOpen, at)) {
        const std::size_t start = open + kOpen.size();
        const std::size_t end = text.find(u'"', start);
        if (end == std::u16string_view::npos) break;
        cut.frame.append(text.substr(at, start - at));
        cut.frame += u'\x01';
        cut.actions.push_back(vdjlink::DecodeAttributeEntities(text.substr(start, end - start)));
        at = end;
    }
    cut.frame.append(text.substr(at));
    return cut;
}

// The action's script with the quoted texts left out, and the back quotes
// of each quoted text.
std::vector<std::u16string> Script(std::u16string_view action) {
    std::vector<std::u16string> parts;
    std::u16string outside;
    std::u16string inside;
    bool quoted = false;
    for (char16_t c : action) {
        if (c == u'"') {
            if (quoted) parts.push_back(inside);
            inside.clear();
            quoted = !quoted;
            outside += u'"';
            continue;
        }
        if (!quoted) {
            outside += c;
        } else if (c == u'`') {
            inside += c;
        }
    }
    parts.push_back(outside);
    return parts;
}

// Every check above, between a written text and the same text written with
// harmless inserts.
void ExpectSameScript(std::u16string_view written, std::u16string_view harmless) {
    const Cut a = CutActions(written);
    const Cut b = CutActions(harmless);
    if (a.frame != b.frame || a.actions.size() != b.actions.size()) std::abort();
    for (std::size_t i = 0; i < a.actions.size(); ++i) {
        if (Script(a.actions[i]) != Script(b.actions[i])) std::abort();
    }
}

bool Plain(std::u16string_view text) {
    for (char16_t c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ' ||
              c == u'.' || c == u',')) {
            return false;
        }
    }
    return true;
}

// The program's own keyboard map, cut to the entries that take inserted
// texts, and a line of the macros that become quoted names.
const std::u16string& KeymapTemplate() {
    static const std::u16string text = [] {
        std::u16string kept = u"<map value=\"X\" action=\"show_text &quot;^^QSPP1^^&quot; & show_text "
                              u"&quot;^^QSSB10^^&quot; & set $a 1\" />\r\n";
        for (const std::u16string& line : core::SplitLines(core::FromUtf8(vdjlink::AccessKeysTemplate()))) {
            if (core::Contains(line, u"%%CustomAccessKeysMapperSelected%%") || core::Contains(line, u"QS1%%") ||
                core::Contains(line, u"QS0%%")) {
                kept += line + u"\r\n";
            }
        }
        return kept;
    }();
    return text;
}

// A command line of the device mapper that carries words of the language.
constexpr std::u16string_view kLoopCommand =
    u"\t<map value=\"SPEECHDeckOneLoop\" action=\"Deck 1 Loaded ? Deck 1 loop ? get_text &quot; %%LoopingDeckOne%%, "
    u"`deck 1 get_loop` %%LoopBeats%%.&quot; : get_text &quot;%%DeckOneLoopOff%%&quot;\" />\r\n";

std::u16string Keymap(std::u16string_view title, std::u16string_view page, std::u16string_view bank) {
    content::MapperMacroInputs in;
    in.VDJSettingsText = u"<skin>Default:Pro</skin>";
    in.KeymapTitle = title.empty() ? u"x" : std::u16string(title);
    for (int n = 0; n <= 9; ++n) {
        const std::u16string digit = core::NumberToText(n);
        in.QuickSelectPadPageList.push_back({u"", u"", u"PadPageQS" + digit, std::u16string(page)});
        in.QuickSelectSamplerBankList.push_back({u"", u"", u"SamplerBankQS" + digit, std::u16string(bank)});
    }
    return content::ExpandMapperMacros(KeymapTemplate(), in);
}

std::u16string Mapper(std::u16string_view word, std::u16string_view browserTags) {
    localization::LanguageTextList words;
    for (std::u16string_view key : {u"DevRecordTime", u"DevBroadCasting", u"DevDeckOneSelectedPlaying",
                                    u"DevDeckSelectOff", u"LoopingDeckOne", u"LoopBeats", u"DeckOneLoopOff"}) {
        words.push_back({std::u16string(key), std::u16string(word)});
    }
    return vdjlink::MapperTextWithCommands(kLoopCommand, broadcast::BrowserInfoScriptForMapper(browserTags), words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Up to four texts, separated by zero bytes.
    std::vector<std::u16string> texts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (texts.size() < 3) {
        const std::size_t zero = rest.find('\0');
        if (zero == std::string_view::npos) break;
        texts.push_back(core::FromWtf8(rest.substr(0, zero)));
        rest.remove_prefix(zero + 1);
    }
    texts.push_back(core::FromWtf8(rest));
    texts.resize(4);
    const std::u16string& title = texts[0];
    const std::u16string& page = texts[1];
    const std::u16string& bank = texts[2];
    const std::u16string& word = texts[3];

    static const std::u16string harmlessKeymap = Keymap(u"Title", u"Page", u"Bank");
    static const std::u16string harmlessMapper = Mapper(u"Word", u"<TI>Title<AR>");
    const std::u16string keymap = Keymap(title, page, bank);
    ExpectSameScript(keymap, harmlessKeymap);
    // Between two fields of the browser list; without ">" it names no field.
    std::u16string between;
    for (char16_t c : title) {
        if (c != u'>') between += c;
    }
    const std::u16string mapper = Mapper(word, u"<TI>" + between + u"<AR>");
    ExpectSameScript(mapper, harmlessMapper);

    // Plain texts read back as they went in.
    const std::u16string keymapRead = vdjlink::DecodeAttributeEntities(keymap);
    const std::u16string mapperRead = vdjlink::DecodeAttributeEntities(mapper);
    if (Plain(title) && !title.empty() && title != u"Custom Access Keys" &&
        !core::Contains(keymapRead, u"%%CustomKeymapTitleSelected%%" + title + u"\"")) {
        std::abort();
    }
    if (Plain(page) && !core::Contains(keymapRead, u"pad_pages \"" + page + u"\"")) std::abort();
    if (Plain(bank) && !core::Contains(keymapRead, u"sampler_bank \"" + bank + u"\"")) std::abort();
    if (Plain(word) && !core::Contains(mapperRead, u"get_text \"" + word + u"\"")) std::abort();
    return 0;
}
