// Directive of the main window's menus for the scenarios:
//   main-menu <n> <n> ...
// The main window is open with a menu bar that holds the VDJ options item and
// the sampler bank editor item, and the shell's menu enabling is registered
// as the program registers it. The sampler items ask VirtualDJ's settings.xml
// where the sampler folder is; every such read adds "settings read on the GUI
// thread" (or "on the engine thread") to the record. After each listed
// message the thread that plays the scenario, which stands for the GUI
// thread, takes one turn of the main loop (the queued work, then the window
// changes queued from other threads), and the record gets "menus enabled" or
// "menus disabled" when the options item changed. At the end the record gets
// "settings.xml holds <n> bytes".
#ifndef _WIN32

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "announce/services.h"
#include "core/gui_thread_work.h"
#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "sampler/sampler_root.h"
#include "scenario_runner.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "shell/services.h"
#include "shell/shell_seams.h"
#include "vdjlink/link_services.h"

namespace {

std::atomic<std::thread::id> g_guiThread{};
bool g_enabled = true;

bool OnGuiThread() { return std::this_thread::get_id() == g_guiThread.load(); }

void GuiTurn() {
    core::RunQueuedGuiThreadWork();
    platform::WaitEvent(0);
    const bool enabled = platform::IsMenuItemEnabled(core::kMainMenu, shell::VDJOptionsItem);
    if (enabled != g_enabled) scenarios::RecordAction(enabled ? "menus enabled" : "menus disabled");
    g_enabled = enabled;
}

const bool kMenus = scenarios::RegisterDirective(
    "main-menu", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.empty()) return "main-menu takes the numbers of the messages after which the GUI thread takes a turn";
        for (const std::string& word : words) {
            if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos) {
                return "not a message number: " + word;
            }
            scenario.after[std::stoul(word)].push_back(GuiTurn);
        }
        scenario.setUp.push_back([] {
            g_guiThread = std::this_thread::get_id();
            g_enabled = true;
            core::Identity().VDJDocsPath = core::GetVDJDocsPath();
            if (!platform::IsWindowOpen(core::kMainWindow)) {
                platform::OpenWindow({.number = core::kMainWindow, .title = u"Corvalen", .width = 400, .height = 300});
            }
            platform::CreateMenuBar(core::kMainMenu, core::kMainWindow);
            platform::AddMenuTitle(u"&Settings");
            platform::AddMenuItem(shell::VDJOptionsItem, u"VDJ Options");
            platform::AddMenuItem(shell::SamplerBankEditorItem, u"Sample Bank Editor");
            shell::RegisterServices();
            shell::seams::FindSamplerRootFolder.Fill([] {
                scenarios::RecordAction(OnGuiThread() ? "settings read on the GUI thread"
                                                      : "settings read on the engine thread");
                return sampler::FindSamplerRootFolder();
            });
        });
        scenario.finish.push_back([] {
            const std::int64_t size = platform::FileSize(core::GetVDJDocsPath() + u"\\settings.xml");
            scenarios::RecordAction("settings.xml holds " + std::to_string(size) + " bytes");
        });
        scenario.tearDown.push_back([] {
            announce::SetDisableMenusAndControls(nullptr);
            announce::SetEnableMenusAndControls(nullptr);
            vdjlink::SetRestartApplication(nullptr);
            shell::EmptyAllSeams();
            core::ClearQueuedGuiThreadWork();
            core::Identity().VDJDocsPath.clear();
        });
        return "";
    });

}  // namespace

#endif
