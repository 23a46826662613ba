#include "vdjsettings/mapper_talkover.h"

#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace vdjsettings {

namespace {

constexpr std::u16string_view kScriptStart = u"set $dmmvt 1 & mic_talkover";

// A setting as the decimal text of the number it holds, so that whatever the
// settings file carries, only a number reaches VirtualDJ's script.
std::u16string AsNumber(std::u16string_view setting) { return core::NumberToText(core::TextToNumber(setting)); }

}  // namespace

std::optional<std::u16string> RewriteTalkoverScripts(std::u16string_view map, std::u16string_view level,
                                                     std::u16string_view time) {
    std::u16string_view body = map;
    if (body.starts_with(u"\uFEFF")) body.remove_prefix(1);
    const std::size_t first = core::Find(body, u"set $dmmvt 1 ");
    if (first == std::u16string_view::npos || first == 0) return std::nullopt;
    const std::size_t script = core::Find(map, kScriptStart);
    if (script == std::u16string_view::npos) return std::nullopt;
    const std::size_t valueStart = script + kScriptStart.size();
    const std::size_t valueEnd = core::Find(map, u"ms", valueStart);
    if (valueEnd == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view old = core::Trim(map.substr(valueStart, valueEnd - valueStart));
    if (old.empty() || old.size() > 12) return std::nullopt;

    std::u16string from(kScriptStart);
    from += u' ';
    from += old;
    from += u"ms";
    std::u16string to(kScriptStart);
    to += u' ';
    to += level;
    to += u"% ";
    to += time;
    to += u"ms";
    std::u16string result = core::ReplaceAll(map, from, to);
    if (result == map) return std::nullopt;
    return result;
}

std::optional<std::string> RewriteTalkoverScriptBytes(std::string_view bytes, std::u16string_view level,
                                                      std::u16string_view time) {
    const std::optional<std::u16string> text = RewriteTalkoverScripts(core::FromUtf8KeepBytes(bytes), level, time);
    if (!text) return std::nullopt;
    return core::ToUtf8KeepBytes(*text);
}

bool UpdateMapperTalkoverScripts() {
    const std::u16string docs = core::Identity().VDJDocsPath;
    if (docs.empty()) return true;
    const std::u16string folder = platform::JoinPath(docs, u"Mappers");
    const auto [level, time] = core::WithSettings([](core::Settings& s) {
        return std::pair(AsNumber(s.TalkoverLevel), AsNumber(s.TalkoverTime));
    });
    platform::FolderListing listing(folder, u"*.xml");
    if (!listing.Started()) return true;
    bool written = true;
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.kind != platform::EntryKind::File || entry.isLink) continue;
        const std::u16string path = platform::JoinPath(folder, entry.name);
        const std::int64_t size = platform::FileSize(path);
        if (size < 0 || size > kMaxMapFileBytes) continue;
        const std::optional<std::string> bytes = platform::ReadFileBytes(path);
        if (!bytes || static_cast<std::int64_t>(bytes->size()) > kMaxMapFileBytes) continue;
        const std::optional<std::string> rewritten = RewriteTalkoverScriptBytes(*bytes, level, time);
        if (rewritten && !platform::ReplaceFileContents(path, *rewritten)) written = false;
    }
    return written;
}

}  // namespace vdjsettings
