// The copy of the song browsed in VirtualDJ: the user chooses a folder, and
// the song and its karaoke companion (".cdg") are copied into it.
//
// VirtualDJ reports the song's path without its drive letter, so the copy
// looks for the file on the drives C to Z. A copy never leaves a half-written
// file: it goes to a temporary file in the chosen folder that takes the
// song's name only when complete, and it replaces an existing file only when
// the user agreed. Nothing is ever written outside the chosen folder.
//
// The engine thread only decides that a copy is wanted and goes on with
// VirtualDJ's next message. The folder chooser and the boxes run as work of
// the GUI thread, and the drive search and the copy, which may take minutes,
// on a worker of their own; its result box is GUI work again. One copy runs
// at a time: a second request waits in the GUI thread's queue for the first
// to end.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "announce/browser_commands.h"
#include "announce/tag_cleaner.h"
#include "core/gui_thread_work.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_replace.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/late_turns.h"
#include "platform/path_probe.h"
#include "platform/threads.h"

namespace announce {

namespace {

constexpr std::u16string_view kPathTag = u"FP:";
constexpr std::u16string_view kOnline = u"ONLINE";

// The copy's message boxes come up over VirtualDJ, which has the focus.
int ShowBox(std::u16string_view title, std::u16string_view text, unsigned flags) {
    return platform::ShowMessageBox(title, core::ReplaceAll(text, u"^", u"\r"), flags | platform::kBoxSetForeground);
}

std::u16string_view FileNameOf(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::u16string_view FolderOf(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut + 1);
}

// The path with the extension of its file name replaced by ".cdg".
std::u16string CompanionOf(std::u16string_view path) {
    const std::u16string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind(u'.');
    const std::u16string_view stem = dot == std::u16string_view::npos ? name : name.substr(0, dot);
    return std::u16string(FolderOf(path)) + std::u16string(stem) + u".cdg";
}

bool HasDriveLetter(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The paths where the reported song may be. A full path (with its drive
// letter, or a network path) is the one place; a path without its drive is
// looked for on the drives C to Z, each candidate a full path.
std::vector<std::u16string> Candidates(std::u16string_view reported) {
    std::u16string_view path = reported;
    if (path.starts_with(kPathTag)) path.remove_prefix(kPathTag.size());
    if (HasDriveLetter(path) || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))) {
        return {std::u16string(path)};
    }
    std::vector<std::u16string> candidates;
    for (char16_t drive = u'C'; drive <= u'Z'; ++drive) {
        std::u16string candidate{drive, u':'};
        if (path.empty() || !IsSeparator(path[0])) candidate += u'\\';
        candidates.push_back(candidate + std::u16string(path));
    }
    return candidates;
}

// Copy a candidate onto itself? Compared as paths and, when the destination
// exists, as files.
bool SameFile(std::u16string_view candidate, std::u16string_view destination) {
    if (ComparablePath(candidate) == ComparablePath(destination)) return true;
    return platform::FileSize(destination) >= 0 && platform::IsSameFile(candidate, destination);
}

enum class Outcome { Copied, Failed, SameFile };

// Looks for the song and copies it with its companion; `tried` ends as the
// last candidate looked at ("" when none was).
Outcome CopyFromDrives(const std::u16string& source, const std::u16string& destination, bool replace,
                       std::u16string& tried) {
    std::u16string_view reported = source;
    if (reported.starts_with(kPathTag)) reported.remove_prefix(kPathTag.size());
    if (IsDevicePath(reported)) return Outcome::Failed;
    for (const std::u16string& candidate : Candidates(source)) {
        tried = candidate;
        {
            // A path the user did not choose: a drive without a medium
            // fails here instead of asking for a disk.
            const platform::NoDiskBoxes noDiskBoxes;
            if (platform::FileSize(candidate) < 0) continue;
        }
        if (SameFile(candidate, destination)) return Outcome::SameFile;
        if (!platform::CopyFileWhole(candidate, destination, replace)) return Outcome::Failed;
        // The companion replaces one already there only when the user agreed
        // to replace the song; a failed companion copy is not reported.
        const std::u16string companion = CompanionOf(candidate);
        if (platform::FileSize(companion) >= 1) {
            const std::u16string companionDestination = CompanionOf(destination);
            if (!SameFile(companion, companionDestination)) {
                platform::CopyFileWhole(companion, companionDestination, replace);
            }
        }
        return Outcome::Copied;
    }
    return Outcome::Failed;
}

// Copies requested and not yet ended (engine thread up, GUI thread down), and
// whether one is between its chooser and its result box (GUI thread).
std::atomic<int> g_copiesUnfinished{0};
std::atomic<bool> g_copyActive{false};

// The last candidate a copy tried stays the browsed path until VirtualDJ
// reports the next one. The worker leaves it here; the engine thread takes it
// over at its next copy request, when the browsed path is still the one that
// copy began with.
struct TriedPath {
    std::mutex lock;
    bool pending = false;
    std::u16string source;
    std::u16string tried;
};
TriedPath& Tried() {
    static auto* tried = new TriedPath;  // never destroyed: a worker may end after the program
    return *tried;
}

void TakeOverTriedPath() {
    TriedPath& t = Tried();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!t.pending) return;
    t.pending = false;
    std::u16string& browsed = TagCleaner().BrowserFilePath;
    if (browsed == t.source && !t.tried.empty()) browsed = t.tried;
}

void EndCopy() {
    g_copyActive.store(false);
    g_copiesUnfinished.fetch_sub(1);
}

// The result, shown on the GUI thread.
void ShowResult(Outcome outcome) {
    if (outcome == Outcome::SameFile) {
        ShowBox(localization::LangError(), localization::LangSourceAndDestinationRSame(), platform::kBoxOk);
    }
    ShowBox(u"", outcome == Outcome::Copied ? localization::LangCopySuccess() : localization::LangCopyFailed(),
            platform::kBoxOk);
    EndCopy();
}

// The drive search and the copy, on the copy's own worker.
void RunCopy(const std::u16string& source, const std::u16string& destination, bool replace) {
    std::u16string tried;
    const Outcome outcome = CopyFromDrives(source, destination, replace, tried);
    platform::LateThreadTurn();
    {
        TriedPath& t = Tried();
        std::lock_guard<std::mutex> hold(t.lock);
        t.pending = true;
        t.source = source;
        t.tried = tried;
    }
    core::QueueGuiThreadWork([outcome] { ShowResult(outcome); });
}

// The chooser and the questions, on the GUI thread; then the copy's worker.
void ChooseAndCopy(const std::u16string& source) {
    g_copyActive.store(true);
    const std::u16string folder = platform::FolderChooser(localization::LangSelectLocation2Copy2(),
                                                          platform::GetKnownFolder(platform::KnownFolder::Music));
    if (folder.empty()) return EndCopy();
    const std::u16string_view name = FileNameOf(source);
    // The name comes from VirtualDJ's text: it must name a file inside the
    // chosen folder and nothing else.
    if (!IsPlainFileName(name)) {
        ShowBox(u"", localization::LangCopyFailed(), platform::kBoxOk);
        return EndCopy();
    }
    const std::u16string destination = platform::JoinPath(folder, name);
    bool replace = false;
    if (platform::FileSize(destination) >= 0) {
        if (ShowBox(u"", localization::LangFileAlreadyExists(), platform::kBoxYesNo) != platform::kAnswerYes) {
            return EndCopy();
        }
        replace = true;
    }
    if (!platform::StartDetachedThread(u"song copy",
                                       [source, destination, replace] { RunCopy(source, destination, replace); })) {
        ShowResult(Outcome::Failed);
    }
}

}  // namespace

bool IsPlainFileName(std::u16string_view name) {
    if (core::Trim(name, u". ").empty()) return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || c == u':' || IsSeparator(c)) return false;
    }
    // Windows reads a device name before the first dot, with blanks and dots
    // at its end dropped, as the device.
    std::u16string_view base = name.substr(0, name.find(u'.'));
    base = core::TrimRight(base, u" .");
    const std::u16string upper = core::ToUpper(base);
    static const std::array<std::u16string_view, 4> kDevices = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (std::u16string_view device : kDevices) {
        if (upper == device) return false;
    }
    if (upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT"))) {
        const char16_t digit = upper[3];
        if ((digit >= u'0' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' || digit == u'\u00b3') {
            return false;
        }
    }
    return true;
}

std::u16string ComparablePath(std::u16string_view path) {
    const std::u16string unified = core::ToLower(core::ReplaceAll(path, u"/", u"\\"));
    std::u16string_view rest = unified;
    std::u16string root;
    if (rest.starts_with(u"\\\\")) {
        // A network path: its server and share form the root.
        rest.remove_prefix(2);
        root = u"\\\\";
        for (int part = 0; part < 2; ++part) {
            const std::size_t cut = rest.find(u'\\');
            root += std::u16string(rest.substr(0, cut)) + u"\\";
            rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
        }
    } else if (HasDriveLetter(rest)) {
        root = std::u16string(rest.substr(0, 2)) + u"\\";
        rest.remove_prefix(2);
    }
    std::vector<std::u16string> parts;
    for (const std::u16string& part : core::Split(rest, u"\\")) {
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::u16string joined = root;
    for (std::size_t i = 0; i < parts.size(); ++i) joined += (i ? u"\\" : u"") + parts[i];
    return joined;
}

bool IsDevicePath(std::u16string_view path) {
    const std::u16string unified = core::ReplaceAll(path.substr(0, 4), u"/", u"\\");
    return unified == u"\\\\.\\" || unified == u"\\\\?\\";
}

void CopyBrowsedFile(MessageContext& message) {
    TakeOverTriedPath();
    TagCleanerState& browser = TagCleaner();
    if (!core::Contains(browser.BrowserPanel, u"Songs") || browser.BrowserFilePath.size() <= 3) return;
    if (browser.BrowserFilePath == kOnline) {
        core::Speak(u"Sorry. This file appears to be on an online content provider, and cannot be copied.", 1, u"");
        message.SysExHeader = NOSPEECHREQUIRED;
        return;
    }
    // The song browsed now is the one copied, whatever VirtualDJ reports
    // while the user chooses the folder.
    g_copiesUnfinished.fetch_add(1);
    core::QueueGuiThreadWork([source = browser.BrowserFilePath] { ChooseAndCopy(source); },
                             [] { return !g_copyActive.load(); });
}

bool FileCopiesUnfinished() { return g_copiesUnfinished.load() > 0; }

}  // namespace announce
