// The text work of the dialog watch.
#include "screenreading/dialog_match.h"

#include "core/text.h"

namespace screenreading {

std::u16string ProcessDialogText(std::u16string_view raw, const OCRMatchTextSet& texts) {
    std::u16string processed = core::ToUpper(raw);
    if (!texts.DontShowAgain.empty()) processed = core::ReplaceAll(processed, texts.DontShowAgain, u"");
    return processed;
}

DialogKind ChooseDialog(std::u16string_view processed, const OCRMatchTextSet& texts, bool isVDJ81,
                        std::intptr_t window, std::intptr_t lastUntrappedWindow) {
    if (isVDJ81) return DialogKind::None;
    const auto has = [processed](const std::u16string& words) { return core::Contains(processed, words); };
    if (has(texts.Tutorials) || has(texts.Extensions)) return DialogKind::SettingsPanel;
    if (has(texts.TagEditor)) return DialogKind::TagEditor;
    if (has(texts.Singer)) return DialogKind::SingerEditor;
    if (has(texts.PlaylistName)) return DialogKind::PlaylistName;
    if (has(texts.Updated)) return DialogKind::Update;
    if (has(texts.Welcome) && has(texts.Connect)) return DialogKind::Login;
    if (has(texts.Security)) return DialogKind::Security;
    if (!processed.empty() && window != lastUntrappedWindow) return DialogKind::Untrapped;
    return DialogKind::None;
}

DialogMatch MatchDialogText(std::u16string_view raw, const OCRMatchTextSet& texts, std::u16string_view lastOCRText,
                            bool isVDJ81, std::intptr_t window, std::intptr_t lastUntrappedWindow) {
    DialogMatch match;
    match.processed = ProcessDialogText(raw, texts);
    match.sameAsLast = match.processed == lastOCRText;
    if (!match.sameAsLast) match.dialog = ChooseDialog(match.processed, texts, isVDJ81, window, lastUntrappedWindow);
    return match;
}

}  // namespace screenreading
