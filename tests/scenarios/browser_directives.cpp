// Directives for the commands that work VirtualDJ's browser and the
// program's own switches: the Windows version, VirtualDJ's window and the
// foreground window with their processes, what the text recognition reads
// there, files on the drives, a song copy held on its way, and the answers of
// the folder chooser and the message boxes.
#ifndef _WIN32
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "announce/services.h"
#include "core/text.h"
#include "platform/host/file_replace_host.h"
#include "platform/host/gui_host.h"
#include "platform/host/host_root.h"
#include "platform/host/screen_reading_host.h"
#include "platform/host/windows_version_host.h"
#include "platform/dialogs.h"
#include "scenario_runner.h"

namespace {

namespace host = platform::host;

constexpr std::intptr_t kVirtualDJWindow = 0x7100;
constexpr std::intptr_t kForegroundWindow = 0x7200;

std::string Rest(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
    return text;
}

bool ReadNumber(const std::string& word, std::uint32_t& number) {
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    number = static_cast<std::uint32_t>(std::stoul(word));
    return true;
}

// The windows and processes the scenario has scripted so far; each directive
// adds to them and scripts the whole list again.
struct World {
    // NVDA's window stays, as the runner showed it.
    std::vector<host::ScriptedWindow> windows{{0x5000, u"NVDA", 4242}};
    std::vector<host::ScriptedProcess> processes;
};
World g_world;

void AddWindow(scenarios::Scenario& scenario, std::intptr_t handle, std::uint32_t process, const std::u16string& exe,
               bool registerAsVirtualDJ) {
    scenario.setUp.push_back([handle, process, exe, registerAsVirtualDJ] {
        World& world = g_world;
        world.windows.push_back({handle, handle == kVirtualDJWindow ? u"VirtualDJ" : u"Other", process,
                                 platform::WindowRect{0, 0, 1280, 720}});
        world.processes.push_back({process, exe});
        host::SetScriptedWindows(world.windows);
        host::SetScriptedProcesses(world.processes);
        host::SetForegroundWindow(handle);
        if (registerAsVirtualDJ) announce::SetIsVDJRunning([handle] { return handle; });
    });
    scenario.tearDown.push_back([] { g_world = World{}; });
}

const bool kDirectives = [] {
    // "windows 10|11|unrecognised|other": the Windows the program runs on.
    scenarios::RegisterDirective("windows", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        using platform::WindowsVersion;
        if (w.size() != 1) return "windows takes 10, 11, unrecognised or other";
        WindowsVersion version;
        if (w[0] == "10") version = WindowsVersion::Windows10;
        else if (w[0] == "11") version = WindowsVersion::Windows11;
        else if (w[0] == "unrecognised") version = WindowsVersion::Unrecognised;
        else if (w[0] == "other") version = WindowsVersion::Other;
        else return "windows takes 10, 11, unrecognised or other";
        s.setUp.push_back([version] { host::SetWindowsVersion(version); });
        s.tearDown.push_back([] { host::SetWindowsVersion(WindowsVersion::Windows10); });
        return "";
    });

    // "vdj <process id> <executable>": VirtualDJ's main window, found when
    // VirtualDJ connects, in front.
    scenarios::RegisterDirective("vdj", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        std::uint32_t process = 0;
        if (w.size() < 2 || !ReadNumber(w[0], process)) return "vdj takes a process id and an executable";
        AddWindow(s, kVirtualDJWindow, process, core::FromUtf8(Rest(w, 1)), true);
        return "";
    });

    // "foreground <process id> <executable>": another window in front, of
    // that process.
    scenarios::RegisterDirective("foreground",
                                 [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        std::uint32_t process = 0;
        if (w.size() < 2 || !ReadNumber(w[0], process)) return "foreground takes a process id and an executable";
        AddWindow(s, kForegroundWindow, process, core::FromUtf8(Rest(w, 1)), false);
        return "";
    });

    // "recognised <line>|<line>|...": what the text recognition reads in
    // the window in front (the last window a directive added).
    scenarios::RegisterDirective("recognised",
                                 [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        std::vector<std::u16string> lines = core::Split(core::FromUtf8(Rest(w, 0)), u"|");
        s.setUp.push_back([lines] {
            for (std::intptr_t window : {kVirtualDJWindow, kForegroundWindow}) host::SetRecognizedLines(window, lines);
        });
        return "";
    });

    // "write <path> <content>": a file on one of the drives; "folder <path>".
    scenarios::RegisterDirective("write", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        if (w.empty()) return "write takes a path and its content";
        const std::u16string path = core::FromUtf8(w[0]);
        const std::string content = Rest(w, 1);
        s.setUp.push_back([path, content] {
            const std::filesystem::path native = host::MapPath(path);
            std::filesystem::create_directories(native.parent_path());
            std::ofstream(native, std::ios::binary) << content;
        });
        return "";
    });
    scenarios::RegisterDirective("folder", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        if (w.size() != 1) return "folder takes a path";
        const std::u16string path = core::FromUtf8(w[0]);
        s.setUp.push_back([path] { std::filesystem::create_directories(host::MapPath(path)); });
        return "";
    });

    // "watch <folder>": after the last message the record lists every file
    // below the folder with its content ("file <path> <content>").
    scenarios::RegisterDirective("watch", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        if (w.size() != 1) return "watch takes a folder";
        const std::string folder = w[0];
        s.finish.push_back([folder] {
            const std::filesystem::path root = host::MapPath(core::FromUtf8(folder));
            std::vector<std::string> lines;
            std::error_code ec;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                std::string relative = entry.path().lexically_relative(root).string();
                for (char& c : relative) c = c == '/' ? '\\' : c;
                lines.push_back("file " + folder + "\\" + relative + " " + content);
            }
            std::sort(lines.begin(), lines.end());
            for (const std::string& line : lines) scenarios::RecordAction(line);
        });
        return "";
    });

    // "hold-copy <n>": a song copy waits at its start until the n-th message
    // has been handled; its result box comes with the next message after.
    scenarios::RegisterDirective("hold-copy",
                                 [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        std::uint32_t after = 0;
        if (w.size() != 1 || !ReadNumber(w[0], after) || after == 0) return "hold-copy takes a message number from 1";
        s.setUp.push_back([] { host::HoldFileCopies(true); });
        s.after[after].push_back([] { host::HoldFileCopies(false); });
        s.tearDown.push_back([] { host::HoldFileCopies(false); });
        return "";
    });

    // "choose <folder>": the folder chooser's answer ("-" cancels);
    // "answer yes|no|ok": the next message box's button.
    scenarios::RegisterDirective("choose", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        if (w.size() != 1) return "choose takes a folder or -";
        const std::u16string folder = w[0] == "-" ? u"" : core::FromUtf8(w[0]);
        s.setUp.push_back([folder] { host::QueueAnswer(folder); });
        return "";
    });
    scenarios::RegisterDirective("answer", [](scenarios::Scenario& s, const std::vector<std::string>& w) -> std::string {
        if (w.size() != 1) return "answer takes yes, no or ok";
        int button = 0;
        if (w[0] == "yes") button = platform::kAnswerYes;
        else if (w[0] == "no") button = platform::kAnswerNo;
        else if (w[0] == "ok") button = platform::kAnswerOk;
        else return "answer takes yes, no or ok";
        s.setUp.push_back([button] { scenarios::QueueBoxAnswer(button); });
        return "";
    });
    return true;
}();

}  // namespace
#endif
