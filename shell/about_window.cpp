#include "shell/about_window.h"

#include <mutex>

#include "core/modal_windows.h"
#include "core/program_identity.h"
#include "core/speech.h"
#include "embedded/Data.h"
#include "localization/build_settings.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/shell_open.h"
#include "shell/about_links_settings.h"
#include "shell/main_menu.h"
#include "shell/program_body.h"
#include "shell/startup.h"
#include "updates_build_settings.h"

namespace shell {
namespace {

namespace L = localization;

constexpr int kTitleFont = 876;
constexpr int kTextFont = 877;
constexpr int kReturnEvent = 13;
constexpr int kEscapeEvent = 27;
constexpr int kSpaceEvent = 32;

std::mutex g_linksLock;
std::optional<ProgramLinks> g_testLinks;

ProgramLinks BuildLinks() {
    ProgramLinks links;
    links.copyrightNotice = std::u16string(build::kCopyrightNotice);
    for (const L::BuildSetting& setting : L::BuildSettings()) {
        if (setting.name == u"VDJ_TRANSLATION_CONTACT") links.translationContact = std::u16string(setting.value);
    }
    links.donationPage = std::u16string(build::kDonationPage);
    links.supportForum = std::u16string(build::kSupportForum);
    links.supportForumSpanish = std::u16string(build::kSupportForumSpanish);
    links.fileRepository = std::u16string(build::kFileRepository);
    const std::u16string site(updates_build::kMakerWebSite);
    const std::u16string mail(build::kMakerEmail);
    const std::u16string chat = build::kAudioChatName.empty() ? std::u16string(u"Audio chat:")
                                                               : std::u16string(build::kAudioChatName) + u":";
    links.contacts = {
        ContactLine{u"Web Site:", site, site, site},
        ContactLine{u"Email:", mail, mail.empty() ? std::u16string() : u"mailto:" + mail, mail},
        ContactLine{u"Mastodon:", std::u16string(build::kMastodonHandle), std::u16string(build::kMastodonPage),
                    std::u16string(build::kMastodonHandle)},
        ContactLine{u"Facebook:", std::u16string(build::kFacebookPage), std::u16string(build::kFacebookPage),
                    std::u16string(build::kFacebookPage)},
        ContactLine{u"Twitter:", std::u16string(build::kTwitterHandle), std::u16string(build::kTwitterPage),
                    std::u16string(build::kTwitterPage)},
        ContactLine{u"WhatsApp:", std::u16string(build::kWhatsAppLink), std::u16string(build::kWhatsAppLink),
                    std::u16string(build::kWhatsAppLink)},
        ContactLine{chat, std::u16string(build::kAudioChatPage), std::u16string(build::kAudioChatPage),
                    std::u16string(build::kAudioChatPage)},
        ContactLine{u"Telegram:", std::u16string(build::kTelegramPage), std::u16string(build::kTelegramInvite),
                    std::u16string(build::kTelegramInvite)},
    };
    return links;
}

// Only addresses of these forms are handed to the shell from the settings.
bool SafeLink(std::u16string_view link) { return link.starts_with(u"https://") || link.starts_with(u"mailto:"); }

void OpenLink(std::u16string_view link) {
    if (SafeLink(link)) platform::ShellOpen(link);
}

void AddControl(int number, platform::ControlKind kind, int x, int y, int width, int height, std::u16string text,
                int font, unsigned flags = 0, std::u16string name = {}) {
    platform::ControlLayout layout;
    layout.number = number;
    layout.kind = kind;
    layout.x = x, layout.y = y, layout.width = width, layout.height = height;
    layout.text = std::move(text);
    layout.flags = flags;
    layout.name = std::move(name);
    if (platform::CreateControl(kAboutWindow, layout)) platform::SetControlFont(number, font);
}

// The field shows the label, blanks that line the addresses up, then the
// address.
std::u16string FieldText(const ContactLine& line) {
    std::u16string text = line.label;
    text.append(text.size() < 12 ? 12 - text.size() : 1, u' ');
    return text + line.shown;
}

// What a click (or Return or Space on it) on a control does; true when the
// window is to close.
bool Press(int control, const ProgramLinks& links) {
    if (control == kAboutClose) return true;
    if (control == kAboutDonate) {
        OpenLink(links.donationPage);
        return false;
    }
    for (int n = 0; n < 8; ++n) {
        const ContactLine& line = links.contacts[static_cast<std::size_t>(n)];
        if (control == AboutContactOpen(n)) {
            OpenLink(line.openLink);
        } else if (control == AboutContactCopy(n)) {
            platform::SetClipboardText(line.copyText);
            core::Speak(L::LangCopiedToClipboard(), 1, u"");
        }
    }
    return false;
}

}  // namespace

ProgramLinks Links() {
    std::lock_guard<std::mutex> hold(g_linksLock);
    return g_testLinks ? *g_testLinks : BuildLinks();
}

void SetProgramLinksForTests(std::optional<ProgramLinks> links) {
    std::lock_guard<std::mutex> hold(g_linksLock);
    g_testLinks = std::move(links);
}

std::u16string TranslationContact() { return Links().translationContact; }

void OpenAboutWindow(std::intptr_t ownerHandle) {
    // Core's text and progress windows use the same number.
    if (platform::IsWindowOpen(core::kModalWindow)) return;
    const ProgramLinks links = Links();
    platform::LoadFont(kTitleFont, kProgramFontFace, 18, platform::kFontBold);
    platform::LoadFont(kTextFont, kProgramFontFace, 16, platform::kFontBold);

    platform::WindowLayout window;
    window.number = kAboutWindow;
    window.title = u"About";
    window.x = 100, window.y = 100, window.width = 800, window.height = 650;
    window.flags = platform::kWindowTool | platform::kWindowCentred;
    window.ownerHandle = ownerHandle;
    if (!platform::OpenWindow(window)) return;
    platform::AddShortcut(kAboutWindow, platform::kKeyReturn, 0, kReturnEvent);
    platform::AddShortcut(kAboutWindow, platform::kKeyEscape, 0, kEscapeEvent);
    platform::AddShortcut(kAboutWindow, platform::kKeySpace, 0, kSpaceEvent);

    using platform::ControlKind;
    AddControl(kAboutTitle, ControlKind::Label, 10, 10, 780, 40,
               u"Corvalen Virtual DJ Vellisto (x64) (Version " + Program().CurrentAppVersion + u")", kTitleFont,
               platform::kLabelCentred);
    AddControl(kAboutCopyright, ControlKind::Label, 10, 50, 780, 40, links.copyrightNotice, kTextFont,
               platform::kLabelCentred);
    if (SafeLink(links.donationPage)) {
        AddControl(kAboutDonate, ControlKind::Button, 10, 120, 780, 80, L::LangAboutDonate(), kTextFont);
    }
    for (int n = 0; n < 8; ++n) {
        const ContactLine& line = links.contacts[static_cast<std::size_t>(n)];
        if (!SafeLink(line.openLink)) continue;  // a line without its address is left out
        const int y = 240 + 35 * n;
        // The field is named by its label ("Email:"), which it also shows.
        AddControl(AboutContactField(n), ControlKind::Edit, 10, y, 600, 30, FieldText(line), kTextFont,
                   platform::kReadOnly, line.label);
        AddControl(AboutContactOpen(n), ControlKind::Button, 640, y, 70, 30, L::LangAboutOpen(), kTextFont);
        AddControl(AboutContactCopy(n), ControlKind::Button, 720, y, 70, 30, L::LangAboutCopy(), kTextFont);
    }
    AddControl(kAboutClose, ControlKind::Button, 10, 550, 780, 50, L::LangAboutClose(), kTextFont);
    platform::SetFocusedControl(kAboutClose);

    for (bool done = false; !done;) {
        const platform::Event event = platform::WaitEvent();
        if (event.kind == platform::EventKind::CloseWindow) {
            done = event.window == kAboutWindow;
        } else if (event.kind == platform::EventKind::Menu) {
            if (event.object == kEscapeEvent) {
                done = true;
            } else if (event.object == kReturnEvent || event.object == kSpaceEvent) {
                done = Press(platform::FocusedControl(), links);
            }
        } else if (event.kind == platform::EventKind::Control && event.type == platform::kEventLeftClick) {
            done = Press(event.object, links);
        }
    }
    platform::CloseWindow(kAboutWindow);
}

std::u16string HelpFilePath() {
    const std::u16string temp = platform::GetKnownFolder(platform::KnownFolder::Temp);
    return temp.empty() ? std::u16string() : temp + u"\\CorvalenHelpFile.html";
}

void VDJHelpHTML(std::u16string_view topic) {
    const ProgramLinks links = Links();
    const auto web = [](const std::u16string& address) {
        if (SafeLink(address)) {
            platform::ShellOpen(address);
        } else {
            ShowNotInThisBuild();
        }
    };
    if (topic == u"OneDriveRepository") return web(links.fileRepository);
    if (topic == u"SupportPage") return web(links.supportForum);
    if (topic == u"SupportPageSpanish") return web(links.supportForumSpanish);

    const std::u16string file = HelpFilePath();
    if (file.empty()) return;
    if (topic == u"KeyboardCommands" || topic == u"FirstUse") {
        const std::string_view page = embedded::DataText(topic == u"FirstUse" ? "shell/first_use.html"
                                                                               : "shell/keyboard_commands.html");
        if (!platform::WriteFileBytes(file, page)) return;
    } else if (topic == u"CustomKeyboardCommands") {
        const std::u16string docs = core::Identity().VDJDocsPath;
        if (docs.empty() || !platform::CopyFileWhole(docs + u"\\CustomMappers\\ckmhelp.html", file, true)) {
            platform::ShowMessageBox(u"", L::LangNoCustomHelp());
            return;
        }
    } else {
        return;  // no such topic
    }
    if (platform::FileSize(file) > 3) platform::ShellOpen(file);
}

}  // namespace shell
