// Linux stand-in of the dialogs: each is recorded with what it showed and
// answered from the test's queue (platform/host/gui_host.h).
#include "platform/dialogs.h"
#include "platform/host/gui_model_host.h"

namespace platform {
using namespace hostgui;

// ---- Dialogs ------------------------------------------------------------

namespace {

// The queued answer as it stands, or the fallback when none is queued.
Answer ShowDialogRaw(host::ShownDialog dialog, Answer fallback) {
    LateGuiTurn();
    Model& m = M();
    std::function<void(const host::ShownDialog&)> observer;
    Answer answer = fallback;
    {
        Lock lock(m.lock);
        dialog.activeWindow = m.active;
        m.shown.push_back(dialog);
        static const char16_t* const kinds[] = {u"message box", u"input box", u"file chooser (open)",
                                                u"file chooser (save)", u"folder chooser"};
        Journal(m, std::u16string(kinds[static_cast<int>(dialog.kind)]) + u": " + dialog.title +
                       (dialog.text.empty() ? u"" : u" | " + dialog.text));
        observer = m.dialogObserver;
        if (!m.answers.empty()) {
            answer = m.answers.front();
            m.answers.pop_front();
        } else if (m.standingAnswer && dialog.kind == host::DialogKind::MessageBox) {
            if (const std::optional<int> button = m.standingAnswer(dialog)) answer = *button;
        }
    }
    if (observer) observer(dialog);
    return answer;
}

Answer ShowDialog(host::ShownDialog dialog, Answer fallback) {
    Answer answer = ShowDialogRaw(std::move(dialog), fallback);
    if (answer.index() != fallback.index()) return fallback;
    return answer;
}

std::u16string TextOf(const Answer& a) {
    return std::holds_alternative<std::u16string>(a) ? std::get<std::u16string>(a) : u"";
}

}  // namespace

// Recorded and answered from the test's queue; platform/message_box.cpp puts
// the stand-in in front of it.
int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned flags,
                     std::intptr_t owner) {
    host::ShownDialog d;
    d.kind = host::DialogKind::MessageBox;
    d.title = std::u16string(title);
    d.text = std::u16string(text);
    d.flags = flags;
    d.owner = owner;
    int fallback = kAnswerOk;
    switch (flags & 0xF) {
        case kBoxYesNo: fallback = kAnswerNo; break;
        case kBoxOkCancel:
        case kBoxYesNoCancel: fallback = kAnswerCancel; break;
        default: break;
    }
    Answer a = ShowDialog(d, fallback);
    return std::get<int>(a);
}

std::u16string InputBox(std::u16string_view title, std::u16string_view prompt,
                        std::u16string_view defaultText) {
    return InputBoxOrCancel(title, prompt, defaultText).value_or(std::u16string());
}

// A queued button (any number, as kAnswerCancel) answers Cancel.
std::optional<std::u16string> InputBoxOrCancel(std::u16string_view title, std::u16string_view prompt,
                                               std::u16string_view defaultText) {
    host::ShownDialog d;
    d.kind = host::DialogKind::InputBox;
    d.title = std::u16string(title);
    d.text = std::u16string(prompt);
    d.defaultText = std::u16string(defaultText);
    const Answer answer = ShowDialogRaw(d, std::u16string());
    if (!std::holds_alternative<std::u16string>(answer)) return std::nullopt;
    return std::get<std::u16string>(answer);
}

namespace {
std::u16string FileDialog(host::DialogKind kind, std::u16string_view title,
                          std::u16string_view defaultPath, std::u16string_view patterns,
                          int patternIndex) {
    host::ShownDialog d;
    d.kind = kind;
    d.title = std::u16string(title);
    d.defaultText = std::u16string(defaultPath);
    d.patterns = std::u16string(patterns);
    d.patternIndex = patternIndex;
    return TextOf(ShowDialog(d, std::u16string()));
}
}  // namespace

std::u16string OpenFileChooser(std::u16string_view title, std::u16string_view defaultPath,
                               std::u16string_view patterns, int patternIndex) {
    return FileDialog(host::DialogKind::OpenFile, title, defaultPath, patterns, patternIndex);
}

std::u16string SaveFileChooser(std::u16string_view title, std::u16string_view defaultPath,
                               std::u16string_view patterns, int patternIndex) {
    return FileDialog(host::DialogKind::SaveFile, title, defaultPath, patterns, patternIndex);
}

std::u16string FolderChooser(std::u16string_view title, std::u16string_view startFolder) {
    std::u16string folder =
        FileDialog(host::DialogKind::Folder, title, startFolder, u"", 0);
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    return folder;
}

namespace host {

void QueueAnswer(int button) {
    Model& m = M();
    Lock lock(m.lock);
    m.answers.emplace_back(button);
}

void QueueAnswer(std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    m.answers.emplace_back(std::u16string(text));
}

void SetStandingAnswer(std::function<std::optional<int>(const ShownDialog&)> answer) {
    Model& m = M();
    Lock lock(m.lock);
    m.standingAnswer = std::move(answer);
}

bool AnswerQueued() {
    Model& m = M();
    Lock lock(m.lock);
    return !m.answers.empty();
}

void SetDialogObserver(std::function<void(const ShownDialog&)> observer) {
    Model& m = M();
    Lock lock(m.lock);
    m.dialogObserver = std::move(observer);
}

std::vector<ShownDialog> ShownDialogs() {
    Model& m = M();
    Lock lock(m.lock);
    return m.shown;
}

void ClearShownDialogs() {
    Model& m = M();
    Lock lock(m.lock);
    m.shown.clear();
}

}  // namespace host
}  // namespace platform
