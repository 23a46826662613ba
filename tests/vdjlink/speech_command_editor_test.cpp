// The speech command list and its dialog on the headless GUI model: what the
// user does, which boxes come up, and what is stored, rebuilt and saved.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/gui_thread_work.h"
#include "core/modal_windows.h"
#include "core/settings_file.h"
#include "link_fixture.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "vdjlink/link_services.h"
#include "vdjlink/speech_command_editor.h"
#include "vdjlink/speech_commands.h"

namespace {

using namespace platform;
namespace host = platform::host;
using core::UserSpeechCommand;
using namespace vdjlink;

// Appended to every validation error box in the dialog. Yes quits the dialog without storing, and
// No returns to it with the fields as typed.
const std::u16string kAbort =
    u"\r\nDo you want to quit and not save. (Select 'No' to go back and continue editing, or 'Yes' to quit and "
    u"not save your changes)";
// Each expected error text is its own message followed by kAbort. The checks below prefix it with
// "Error | " to match Boxes().
const std::u16string kNotLettersBox = u"Only Letters and Numbers Allowd in the Speech Command Name." + kAbort;
const std::u16string kUsedBox = u"The Command Entered is already being used." + kAbort;
const std::u16string kMarkerBox = u"Speech string has not got the Value replacement marker '@@'." + kAbort;

// The fields are already in the form a save stores: empty kind and type, length "100" and a script
// without quotes. A command saved with the first choices therefore compares equal to it.
UserSpeechCommand Plain(std::u16string name) {
    // Name, data type, announce kind, template, length, script.
    return {std::move(name), u"", u"", u"@@", u"100", u"get_text x"};
}

// Each test drives the editor through the headless GUI model: queued box answers, scripted idle
// steps and recorded boxes. It checks what ends up in the settings, the command table and the
// settings file.
class SpeechEditor : public linktest::LinkTest {
protected:
    SpeechEditor() {
        // The boxes go through the headless model: answers queued, boxes recorded.
        platform::SetMessageBoxStandIn(nullptr);
        host::ResetGui();
        // Settings and VirtualDJ's files go where the program puts them.
        core::Identity().VDJDocsPath = Docs();
    }
    // Undoes everything the constructor and the tests change, so no later test sees another test's
    // state. This includes the docs path, the GUI model, any gui-thread work a connected Escape
    // queued, and the connected query.
    ~SpeechEditor() override {
        core::Identity().VDJDocsPath.clear();
        host::ResetGui();
        core::ClearQueuedGuiThreadWork();
        vdjlink::SetConnectedQuery(nullptr);
    }

    // The user's steps, one each time the code waits for the user.
    void Steps(std::vector<std::function<void()>> steps) {
        // Replaces any earlier script and starts again from its first step.
        steps_ = std::move(steps);
        next_ = 0;
        // The handler runs each time the editor waits. A step's own actions must lead to the next
        // wait, or to the editor returning.
        host::SetIdleHandler([this] {
            if (next_ < steps_.size()) {
                steps_[next_++]();
            } else {
                // An extra wait means the editor expected more input than the script gives.
                // Closing every open window lets the waiting code return instead of waiting again
                // with no step to run.
                ADD_FAILURE() << "the editor waited after the last step";
                for (const int window : host::OpenWindows()) host::RequestClose(window);
            }
        });
    }
    // Fewer steps taken means the editor returned before the script finished.
    bool AllStepsTaken() const { return next_ == steps_.size(); }

    // Opens the list, answering Yes to the warning, and runs the steps.
    void RunList(std::vector<std::function<void()>> steps) {
        Steps(std::move(steps));
        // The warning box comes before the list window opens, so its Yes must already be queued.
        host::QueueAnswer(kAnswerYes);
        SpeechEditorList(u"user");
        // The list's loop returns only once its window is closed; both checks hold after every
        // run.
        EXPECT_TRUE(AllStepsTaken());
        EXPECT_FALSE(IsWindowOpen(kSpeechEditorWindow));
    }
    // Runs the dialog alone with the steps; its result.
    bool RunDialog(int index, std::vector<std::function<void()>> steps) {
        Steps(std::move(steps));
        // Index -1 opens the add dialog, and an existing row's index opens the edit dialog. The
        // result is true only when the dialog stored the command.
        const bool result = AddEditNewCommand(u"user", index);
        EXPECT_TRUE(AllStepsTaken());
        EXPECT_FALSE(IsWindowOpen(kCommandDialogWindow));
        return result;
    }

    static std::vector<UserSpeechCommand> Users() {
        // Copies the stored user commands out under the settings lock, so later edits don't change
        // the returned vector.
        return core::WithSettings([](core::Settings& s) { return s.UserSpeechCommands; });
    }
    static std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        // Row texts in list order, read from the list box control rather than from the settings.
        for (int i = 0; i < CountItems(kSpeechEditorList); ++i) rows.push_back(GetItemText(kSpeechEditorList, i));
        return rows;
    }
    // The boxes shown, as "title | text".
    static std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> boxes;
        // Every box shown since the last reset or ClearShownDialogs, oldest first. The warning at
        // list open is always boxes[0] in RunList tests.
        for (const auto& dialog : host::ShownDialogs()) boxes.push_back(dialog.title + u" | " + dialog.text);
        return boxes;
    }
    // The checks that expect false rely on no save having happened earlier in the same test.
    bool SettingsSaved() const { return Exists(Docs() + u"\\Corvalen\\VDJvlt.bin"); }
    // After a rebuild, user commands are looked up as "@Name@" in the command table. A name absent
    // here means no rebuild has taken it in yet.
    static bool TableHas(std::u16string_view name) { return Command(name) != nullptr; }

    // Fills the dialog as the user would.
    static void Fill(std::u16string_view name, int kind, std::u16string_view script, int type,
                     std::u16string_view speech) {
        // The order is the dialog's tab order: name, announce kind, script, return type, template.
        // The kind and type are indexes into kAnnounceKindChoices and kReturnTypeChoices.
        host::TypeText(kCommandNameEdit, name);
        host::SelectItem(kCommandAnnounceList, kind);
        host::TypeText(kCommandScriptEdit, script);
        host::SelectItem(kCommandReturnTypeList, type);
        host::TypeText(kCommandTemplateEdit, speech);
    }
    static void EscapeAnswering(int answer) {
        // The answer goes to the first box Escape brings up. When two boxes follow in a row, the
        // caller queues the first answer before this.
        host::QueueAnswer(answer);
        host::PressKey(kKeyEscape);
    }

private:
    // The scripted user steps; next_ is the index of the step the next idle call runs.
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

// ---- The list window --------------------------------------------------------

TEST_F(SpeechEditor, AnyAnswerButYesAtTheWarningOpensNothing) {
    bool opened = false;
    // Records whether the list window already existed when any box came up. The warning must
    // appear before the window.
    host::SetDialogObserver([&](const host::ShownDialog&) { opened = opened || IsWindowOpen(kSpeechEditorWindow); });
    host::QueueAnswer(kAnswerNo);
    SpeechEditorList(u"user");
    SpeechEditorList(u"user");  // no answer queued: the box's No
    EXPECT_FALSE(opened);
    // Both calls showed only the warning, once each.
    ASSERT_EQ(host::ShownDialogs().size(), 2u);
    const auto warning = host::ShownDialogs()[0];
    EXPECT_EQ(warning.title, u"Warning!");
    EXPECT_EQ(warning.text,
              u"This is for Advanced users that are familiar with VDJScript.\r\nMis Use of this function can cause "
              u"instability and unusal behaviour of the speech software.");
    // Keeps the low four bits of the flags, where the button set is compared with kBoxYesNo.
    EXPECT_EQ(warning.flags & 0xFu, kBoxYesNo);
    // A No at the warning, whether queued or taken as the box's default, leaves no window behind.
    EXPECT_TRUE(host::OpenWindows().empty());
}

TEST_F(SpeechEditor, TheListShowsTheCommandsInOrderWithItsShortcuts) {
    // The middle name holds a space; the list shows names as stored, without checking them.
    SetUserCommands({Plain(u"First"), Plain(u"odd name"), Plain(u"Last")});
    // Owned by the main window once it exists, by nothing before.
    for (const bool mainWindow : {false, true}) {
        if (mainWindow) {
            // The main window stays open for this second pass, so the list must name it as owner.
            ASSERT_TRUE(OpenWindow({.number = kMainWindowNumber, .title = u"Main", .width = 100, .height = 100}));
        }
        // A single step: every check runs on the open list, then Escape leaves with nothing
        // changed.
        RunList({[&] {
            const auto window = host::WindowInfo(kSpeechEditorWindow);
            ASSERT_TRUE(window);
            EXPECT_EQ(window->layout.title, u"User Custom Speech Command Editor");
            EXPECT_EQ(window->layout.width, 400);
            EXPECT_EQ(window->layout.height, 400);
            EXPECT_EQ(window->layout.flags & (kWindowTool | kWindowCentred | kWindowSystemMenu),
                      kWindowTool | kWindowCentred | kWindowSystemMenu);
            EXPECT_EQ(window->layout.ownerWindow, mainWindow ? kMainWindowNumber : 0);
            // The list window has exactly two controls, the hint and the list box, in this order.
            EXPECT_EQ(host::ControlsOf(kSpeechEditorWindow), (std::vector<int>{kSpeechEditorHint, kSpeechEditorList}));
            EXPECT_EQ(GetControlText(kSpeechEditorHint), u"Press 'F1' at any time for keyboard command help.");
            EXPECT_EQ(host::ControlInfo(kSpeechEditorList)->layout.kind, ControlKind::ListBox);
            EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"First", u"odd name", u"Last"}));
            // State -1 means no row is selected when the list opens.
            EXPECT_EQ(GetControlState(kSpeechEditorList), -1);
            EXPECT_EQ(FocusedControl(), kSpeechEditorList);
            std::vector<int> keys;
            // Each shortcut has no modifier, and its event id is its own key code. The keys are
            // sorted so the order they were registered in doesn't matter.
            for (const auto& shortcut : host::ShortcutsOf(kSpeechEditorWindow)) {
                EXPECT_EQ(shortcut.modifiers, 0u);
                EXPECT_EQ(shortcut.event, shortcut.virtualKey);
                keys.push_back(shortcut.virtualKey);
            }
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(keys, (std::vector<int>{13, 27, 46, 65, 69, 73, 112}));
            host::PressKey(kKeyEscape);
        }});
    }
    // Escape with nothing changed writes no settings file.
    EXPECT_FALSE(SettingsSaved());
}

TEST_F(SpeechEditor, WithNoCommandsReturnDeleteIAndEDoNothingAndAAdds) {
    RunList({[] {
                 host::PressKey(kKeyReturn);
                 host::PressKey(kKeyDelete);
                 host::PressKey('I');
                 host::PressKey('E');
                 host::PressKey('A');
             },
             [] {
                 // Only the add dialog has come up.
                 EXPECT_EQ(host::ShownDialogs().size(), 1u);
                 EXPECT_EQ(host::ActiveWindow(), kCommandDialogWindow);
                 EXPECT_EQ(GetWindowTitle(kCommandDialogWindow), u"Add New Speech Command");
                 // The close box on an unchanged add dialog leaves without a box.
                 host::RequestClose(kCommandDialogWindow);
             },
             [] {
                 // Focus returns to the list, which is still empty.
                 EXPECT_EQ(FocusedControl(), kSpeechEditorList);
                 EXPECT_TRUE(Rows().empty());
                 host::PressKey(kKeyEscape);
             }});
    // Over the whole run only the warning box was shown: no Save or Delete box.
    EXPECT_EQ(host::ShownDialogs().size(), 1u);  // the warning
    EXPECT_TRUE(Users().empty());
    EXPECT_FALSE(SettingsSaved());
}

TEST_F(SpeechEditor, EditingTheThirdRowKeepsItSelectedAndAddingLeavesNoSelection) {
    SetUserCommands({Plain(u"One"), Plain(u"Two"), Plain(u"Three"), Plain(u"Four")});
    RunList({[] {
                 // Row 2 is "Three"; Return opens it in the edit dialog.
                 host::SelectItem(kSpeechEditorList, 2);
                 host::PressKey(kKeyReturn);
             },
             [] {
                 EXPECT_EQ(GetWindowTitle(kCommandDialogWindow), u"Edit Speech Command");
                 EXPECT_EQ(GetControlText(kCommandNameEdit), u"Three");
                 host::TypeText(kCommandNameEdit, u"Drei");
                 // The rename changes a field, so Escape shows the Save box, and Yes stores the
                 // change.
                 EscapeAnswering(kAnswerYes);
             },
             [] {
                 EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"One", u"Two", u"Drei", u"Four"}));
                 // After an edit the edited row stays selected, at index 2.
                 EXPECT_EQ(GetControlState(kSpeechEditorList), 2);
                 host::PressKey('A');
             },
             [] {
                 // Kind 0 and type 0 are the first choices, the same as the dialog's defaults.
                 Fill(u"Five", 0, u"get_text x", 0, u"@@");
                 EscapeAnswering(kAnswerYes);
             },
             [] {
                 EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"One", u"Two", u"Drei", u"Four", u"Five"}));
                 // After an add, the list has no selection, and the new row is appended at the
                 // end.
                 EXPECT_EQ(GetControlState(kSpeechEditorList), -1);
                 EXPECT_EQ(FocusedControl(), kSpeechEditorList);
                 // The close box ends the list without the save and rebuild that Escape does.
                 host::RequestClose(kSpeechEditorWindow);
             }});
    EXPECT_EQ(Users().size(), 5u);
    EXPECT_EQ(Users()[2].ShowTextCommand, u"Drei");
    EXPECT_EQ(Users()[4].ShowTextCommand, u"Five");
    // The close box keeps the changes in memory only.
    EXPECT_FALSE(SettingsSaved());
    // Without a rebuild the command table lacks the new command, though it is in memory.
    EXPECT_FALSE(TableHas(u"@Five@"));
}

TEST_F(SpeechEditor, TheDeletionQuestionNamesTheRowAndYesRemovesExactlyIt) {
    SetUserCommands({Plain(u"Alpha"), Plain(u"Beta"), Plain(u"Gamma")});
    RunList({[] {
                 host::SelectItem(kSpeechEditorList, 1);
                 // No at the Delete box keeps all three rows.
                 host::QueueAnswer(kAnswerNo);
                 host::PressKey(kKeyDelete);
             },
             [] {
                 EXPECT_EQ(Rows().size(), 3u);
                 // Row 1 is selected again before the second Delete, this time answered Yes.
                 host::SelectItem(kSpeechEditorList, 1);
                 host::QueueAnswer(kAnswerYes);
                 host::PressKey(kKeyDelete);
             },
             [] {
                 EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
                 // After a deletion no row is selected.
                 EXPECT_EQ(GetControlState(kSpeechEditorList), -1);
                 host::RequestClose(kSpeechEditorWindow);
             }});
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    // boxes[0] is the warning. Both Delete boxes name the selected command and end without
    // punctuation.
    EXPECT_EQ(boxes[1], u"Delete | Are you sure you want to delete the command Beta");
    EXPECT_EQ(boxes[2], boxes[1]);
    // Only Beta is gone; the commands around it keep their order and fields.
    EXPECT_EQ(Users(), (std::vector<UserSpeechCommand>{Plain(u"Alpha"), Plain(u"Gamma")}));
    EXPECT_FALSE(SettingsSaved());
}

// A deletion is kept by Escape: rebuilt and saved, also when the list is
// now empty, so a deleted command is never announced again.
TEST_F(SpeechEditor, EscapeAfterADeletionRebuildsAndSaves) {
    SetUserCommands({Plain(u"Alpha"), Plain(u"Beta")});
    // Builds the command table from the current user commands, so Beta is in it before the list
    // opens.
    ASSERT_TRUE(SetupCommandData());
    ASSERT_TRUE(TableHas(u"@Beta@"));
    RunList({[] {
        host::SelectItem(kSpeechEditorList, 1);
        host::QueueAnswer(kAnswerYes);
        host::PressKey(kKeyDelete);
        // Delete and Escape in one step. The deletion alone is the change that Escape rebuilds and
        // saves.
        host::PressKey(kKeyEscape);
    }});
    EXPECT_FALSE(TableHas(u"@Beta@"));
    EXPECT_TRUE(TableHas(u"@Alpha@"));
    EXPECT_TRUE(SettingsSaved());
}

TEST_F(SpeechEditor, AddingThenDeletingEverythingAndEscapeLeavesAnEmptyListSaved) {
    SetUserCommands({Plain(u"Alpha")});
    ASSERT_TRUE(SetupCommandData());
    RunList({[] { host::PressKey('A'); },
             [] {
                 // Kind 1, type 2 and a template with the marker, so the add passes every check
                 // and saves on Yes.
                 Fill(u"Beta", 1, u"get_text y", 2, u"beta @@");
                 EscapeAnswering(kAnswerYes);
             },
             [] {
                 // Row 0 is deleted twice, which removes both commands one after the other.
                 host::SelectItem(kSpeechEditorList, 0);
                 host::QueueAnswer(kAnswerYes);
                 host::PressKey(kKeyDelete);
             },
             [] {
                 host::SelectItem(kSpeechEditorList, 0);
                 host::QueueAnswer(kAnswerYes);
                 host::PressKey(kKeyDelete);
             },
             [] {
                 EXPECT_TRUE(Rows().empty());
                 // The list is now empty, and Escape still rebuilds and saves.
                 host::PressKey(kKeyEscape);
             }});
    EXPECT_TRUE(Users().empty());
    EXPECT_FALSE(TableHas(u"@Alpha@"));
    EXPECT_FALSE(TableHas(u"@Beta@"));
    EXPECT_TRUE(SettingsSaved());
    // Reloading from the file shows the empty list was written to disk, not just kept in memory.
    core::ResetSettings();
    core::LoadSettings();
    EXPECT_TRUE(Users().empty());
}

TEST_F(SpeechEditor, F1ShowsTheHelpInATextWindowAndTheListGoesOn) {
    RunList({[] { host::PressKey(kKeyF1); },
             [] {
                 // The help appears in core's shared modal text window, owned by the list window.
                 const auto help = host::WindowInfo(core::kModalWindow);
                 ASSERT_TRUE(help);
                 EXPECT_EQ(help->layout.title, u"Help");
                 EXPECT_TRUE(core::Contains(GetControlText(core::kModalText), u"Press 'A' to Add a new command."));
                 EXPECT_EQ(help->layout.ownerWindow, kSpeechEditorWindow);
                 // Escape closes only the help; the list's loop then waits again.
                 host::PressKey(kKeyEscape);
             },
             [] {
                 EXPECT_TRUE(IsWindowOpen(kSpeechEditorWindow));
                 host::PressKey(kKeyEscape);
             }});
}

TEST_F(SpeechEditor, WindowsThatCannotBeOpenedReturnAtOnce) {
    SetUserCommands({Plain(u"Alpha")});
    // From here every window open fails, so no step is set and none is expected.
    host::FailWindowOpens(true);
    host::QueueAnswer(kAnswerYes);
    SpeechEditorList(u"user");  // waits for nothing
    // Both the add and the edit dialog return false at once when their window cannot open.
    EXPECT_FALSE(AddEditNewCommand(u"user", -1));
    EXPECT_FALSE(AddEditNewCommand(u"user", 0));
    host::FailWindowOpens(false);
    // An index past the list opens nothing.
    EXPECT_FALSE(AddEditNewCommand(u"user", 1));
    // Nothing was stored by any of the failed or refused calls.
    EXPECT_EQ(Users(), (std::vector<UserSpeechCommand>{Plain(u"Alpha")}));
}

// ---- The dialog --------------------------------------------------------------

TEST_F(SpeechEditor, TheAddDialogOpensWithItsControlsInTabOrderAndTheDefaults) {
    // The close box ends the dialog, so nothing is stored and the result is false.
    EXPECT_FALSE(RunDialog(-1, {[] {
        const auto window = host::WindowInfo(kCommandDialogWindow);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->layout.title, u"Add New Speech Command");
        EXPECT_EQ(window->layout.width, 700);
        EXPECT_EQ(window->layout.height, 400);
        EXPECT_EQ(window->layout.flags & (kWindowTool | kWindowCentred), kWindowTool | kWindowCentred);
        EXPECT_EQ(host::ControlsOf(kCommandDialogWindow),
                  (std::vector<int>{342, 344, 345, 346, 347, 350, 351, 348, 349, 352, 353}));
        struct Expected {
            int control;
            ControlKind kind;
            int x, y, width, height;
            std::u16string text;
        };
        // Labels sit at x 10 and inputs at x 210. Rows start at y 70 and step by 70 up to 350,
        // below the hint at y 10.
        const std::vector<Expected> controls = {
            {342, ControlKind::Label, 10, 10, 680, 50, u"Press 'F1' at any time for keyboard command help."},
            {344, ControlKind::Label, 10, 70, 200, 50, u"command name: "},
            {345, ControlKind::Edit, 210, 70, 450, 40, u""},
            {346, ControlKind::Label, 10, 140, 200, 50, u"Speak When:"},
            {347, ControlKind::DropDown, 210, 140, 450, 40, u"Manual"},
            {350, ControlKind::Label, 10, 210, 200, 50, u"VDJ Script:"},
            {351, ControlKind::Edit, 210, 210, 450, 40, u"get_text \"<SCRIPT HERE>\""},
            {348, ControlKind::Label, 10, 280, 200, 50, u"VDJ Script Return Value Type:"},
            {349, ControlKind::DropDown, 210, 280, 450, 40, u"As Recieved (No Processing)"},
            {352, ControlKind::Label, 10, 350, 200, 50, u"Speech Output:"},
            {353, ControlKind::Edit, 210, 350, 450, 40, u"@@"},
        };
        for (const Expected& e : controls) {
            const auto info = host::ControlInfo(e.control);
            ASSERT_TRUE(info) << e.control;
            EXPECT_EQ(info->layout.kind, e.kind) << e.control;
            EXPECT_EQ((std::vector<int>{info->layout.x, info->layout.y, info->layout.width, info->layout.height}),
                      (std::vector<int>{e.x, e.y, e.width, e.height}))
                << e.control;
            EXPECT_EQ(GetControlText(e.control), e.text) << e.control;
        }
        EXPECT_TRUE(host::ControlInfo(342)->layout.flags & kLabelCentred);
        // Both drop-downs list the seven entries of their choice tables, in table order.
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(GetItemText(kCommandAnnounceList, i), kAnnounceKindChoices[static_cast<std::size_t>(i)].shown);
            EXPECT_EQ(GetItemText(kCommandReturnTypeList, i), kReturnTypeChoices[static_cast<std::size_t>(i)].shown);
        }
        EXPECT_EQ(CountItems(kCommandAnnounceList), 7);
        EXPECT_EQ(CountItems(kCommandReturnTypeList), 7);
        // The dialog opens with focus in the name field.
        EXPECT_EQ(FocusedControl(), kCommandNameEdit);
        // Return does nothing; the close box leaves without a question.
        host::PressKey(kKeyReturn);
        host::TypeText(kCommandNameEdit, u"Typed");
        host::RequestClose(kCommandDialogWindow);
    }}));
    // Even after typing, the close box showed no box and stored nothing.
    EXPECT_TRUE(host::ShownDialogs().empty());
    EXPECT_TRUE(Users().empty());
}

TEST_F(SpeechEditor, TheEditDialogShowsTheStoredCommand) {
    SetUserCommands({Plain(u"Zero"),
                     {u"Rec", u"DataType_Time", u"AutoBPM", u"rec @@", u"20", u"get_text &quot;`record`&quot;"},
                     {u"Loops", u"DataType_VDJScriptVarible", u"AutoLoops", u"@@", u"100", u"x"}});
    EXPECT_FALSE(RunDialog(1, {[] {
        EXPECT_EQ(GetWindowTitle(kCommandDialogWindow), u"Edit Speech Command");
        EXPECT_EQ(GetControlText(kCommandNameEdit), u"Rec");
        EXPECT_EQ(GetControlText(kCommandScriptEdit), u"get_text \"`record`\"");
        EXPECT_EQ(GetControlText(kCommandTemplateEdit), u"rec @@");
        // The stored kind and type select the matching entries in the two tables.
        EXPECT_EQ(GetControlState(kCommandAnnounceList), 5);
        EXPECT_EQ(GetControlState(kCommandReturnTypeList), 4);
        // Nothing changed: Escape asks nothing and closes.
        host::PressKey(kKeyEscape);
    }}));
    EXPECT_TRUE(host::ShownDialogs().empty());

    // A kind and a type outside the tables show the first choices; a save
    // stores the empty kind and type.
    EXPECT_TRUE(RunDialog(2, {[] {
        EXPECT_EQ(GetControlState(kCommandAnnounceList), 0);
        EXPECT_EQ(GetControlState(kCommandReturnTypeList), 0);
        EscapeAnswering(kAnswerYes);
    }}));
    // Only the Save box from the second run was shown; the first run's Escape asked nothing.
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Save | Save Speech Command?"}));
    // Saving an entry whose kind and type are outside the tables stores both as empty strings.
    EXPECT_EQ(Users()[2], (UserSpeechCommand{u"Loops", u"", u"", u"@@", u"100", u"x"}));
}

TEST_F(SpeechEditor, AStoredLengthOrApostropheThatDiffersAsksToSaveUntouched) {
    SetUserCommands({{u"Len", u"", u"", u"@@", u"50", u"x"}, {u"Apos", u"", u"", u"@@", u"100", u"get_text &apos;a&apos;"}});
    // A stored length of "50" differs from the "100" a save writes. Escape on the untouched dialog
    // therefore asks, and Yes stores "100".
    EXPECT_TRUE(RunDialog(0, {[] { EscapeAnswering(kAnswerYes); }}));
    EXPECT_EQ(Users()[0].TotalChars, u"100");
    // &apos; is shown as a plain apostrophe, so the script differs from its stored form. No keeps
    // the stored text and returns false.
    EXPECT_FALSE(RunDialog(1, {[] {
        EXPECT_EQ(GetControlText(kCommandScriptEdit), u"get_text 'a'");
        EscapeAnswering(kAnswerNo);
    }}));
    EXPECT_EQ(Users()[1].VDJScript, u"get_text &apos;a&apos;");
    // Yes stores the apostrophe as typed, with no entity.
    EXPECT_TRUE(RunDialog(1, {[] { EscapeAnswering(kAnswerYes); }}));
    EXPECT_EQ(Users()[1].VDJScript, u"get_text 'a'");
    // One Save box for each of the three runs.
    EXPECT_EQ(host::ShownDialogs().size(), 3u);
}

TEST_F(SpeechEditor, ABadNameAndAMissingMarkerBringTwoBoxesInARow) {
    // No to both: the dialog stays with everything as typed; then a good
    // name and template save.
    EXPECT_TRUE(RunDialog(-1, {[] {
                                   // The name has a space and the template has no "@@", so both
                                   // checks fail on the same Escape.
                                   Fill(u"bad name", 2, u"get_text \"`automix`\"", 1, u"no marker");
                                   // One No for each box. The first No leads to the second box
                                   // instead of ending the dialog.
                                   host::QueueAnswer(kAnswerNo);
                                   EscapeAnswering(kAnswerNo);
                               },
                               [] {
                                   EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Error | " + kNotLettersBox,
                                                                                    u"Error | " + kMarkerBox}));
                                   // After two Nos the dialog keeps every field exactly as typed.
                                   EXPECT_EQ(GetControlText(kCommandNameEdit), u"bad name");
                                   EXPECT_EQ(GetControlText(kCommandTemplateEdit), u"no marker");
                                   EXPECT_EQ(GetControlState(kCommandAnnounceList), 2);
                                   host::TypeText(kCommandNameEdit, u"GoodName");
                                   host::TypeText(kCommandTemplateEdit, u"automix @@");
                                   EscapeAnswering(kAnswerYes);
                               }}));
    // Every box shown in this run is a Yes/No box.
    for (const auto& box : host::ShownDialogs()) EXPECT_EQ(box.flags & 0xFu, kBoxYesNo);
    // Announce choice 2 stores "AutoVolume" and type choice 1 stores "DataType_Switch" with length
    // "5". Quotes in the script become &quot;.
    EXPECT_EQ(Users(), (std::vector<UserSpeechCommand>{{u"GoodName", u"DataType_Switch", u"AutoVolume", u"automix @@",
                                                        u"5", u"get_text &quot;`automix`&quot;"}}));

    // Yes in the first box ends the dialog without the second.
    host::ClearShownDialogs();
    EXPECT_FALSE(RunDialog(-1, {[] {
        // An empty name fails the letters-and-digits check.
        Fill(u"", 0, u"x", 0, u"none");
        // Yes quits at the first box, so the marker check never runs and the result is false.
        EscapeAnswering(kAnswerYes);
    }}));
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Error | " + kNotLettersBox}));
    EXPECT_EQ(Users().size(), 1u);
}

TEST_F(SpeechEditor, NamesInUseAreRefusedWithTheAlreadyUsedBox) {
    ASSERT_TRUE(SetupCommandData());
    // The built-in table already holds Automix before any user command is added.
    ASSERT_TRUE(TableHas(u"@Automix@"));
    // The check ignores case, so "automix" is refused as well; a name in capitals is refused too.
    const std::vector<std::u16string> refused = {u"Automix", u"automix", u"SELECTEDDECK"};
    for (const std::u16string& name : refused) {
        host::ClearShownDialogs();
        EXPECT_FALSE(RunDialog(-1, {[&] {
            // A valid template leaves only the name-in-use check to refuse the name.
            Fill(name, 0, u"x", 0, u"@@");
            // Yes at the used-name box quits, so each run returns false.
            EscapeAnswering(kAnswerYes);
        }}));
        EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Error | " + kUsedBox})) << core::ToUtf8(name);
    }
    EXPECT_TRUE(Users().empty());
}

TEST_F(SpeechEditor, NamesAddedOrGivenUpSinceTheListOpenedStayTakenUntilItCloses) {
    SetUserCommands({Plain(u"Old")});
    ASSERT_TRUE(SetupCommandData());
    RunList({[] { host::PressKey('A'); },
             [] {
                 // Fresh is stored in memory, but no rebuild puts it in the table while the list
                 // stays open.
                 Fill(u"Fresh", 0, u"x", 0, u"@@");
                 EscapeAnswering(kAnswerYes);
             },
             [] {
                 // Deleting "Old", then adding again, all in one step.
                 host::SelectItem(kSpeechEditorList, 0);
                 host::QueueAnswer(kAnswerYes);
                 host::PressKey(kKeyDelete);
                 host::PressKey('A');
             },
             [] {
                 host::ClearShownDialogs();
                 // Added since the list opened (not yet in the table).
                 Fill(u"fresh", 0, u"x", 0, u"@@");
                 // No at the used-name box returns to the dialog for a second name.
                 EscapeAnswering(kAnswerNo);
             },
             [] {
                 // Deleted since the list opened (still in the table).
                 host::TypeText(kCommandNameEdit, u"Old");
                 // Yes at the used-name box quits the add dialog.
                 EscapeAnswering(kAnswerYes);
             },
             [] {
                 // Both the new name and the given-up name were refused with the same box.
                 EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Error | " + kUsedBox, u"Error | " + kUsedBox}));
                 // Escape rebuilds the table from the current commands, which no longer include
                 // Old.
                 host::PressKey(kKeyEscape);
             }});
    // After the rebuild the given-up name is free again.
    EXPECT_FALSE(TableHas(u"@Old@"));
    // Run after the list has closed, the add now accepts Old and appends it last.
    EXPECT_TRUE(RunDialog(-1, {[] {
        Fill(u"Old", 0, u"x", 0, u"@@");
        EscapeAnswering(kAnswerYes);
    }}));
    EXPECT_EQ(Users().back().ShowTextCommand, u"Old");
}

// A command renamed and renamed back while the list stays open takes its own
// name again, which the table still holds; a name another command gave up
// stays taken. A deletion before moves the command up the list.
TEST_F(SpeechEditor, ACommandRenamedBackTakesItsOwnNameAgain) {
    SetUserCommands({Plain(u"Gone"), Plain(u"Mine"), Plain(u"Other")});
    ASSERT_TRUE(SetupCommandData());
    // Builds a step that opens the given row in the edit dialog.
    const auto edit = [](int row) {
        return [row] {
            host::SelectItem(kSpeechEditorList, row);
            host::PressKey(kKeyReturn);
        };
    };
    // Builds a step that types a name and answers Yes to the next box, which is the Save box when
    // the name is accepted.
    const auto rename = [](std::u16string name) {
        return [name] {
            host::TypeText(kCommandNameEdit, name);
            EscapeAnswering(kAnswerYes);
        };
    };
    // Deleting Gone moves Mine to row 0 and Other to row 1. Other is then renamed Spare and Mine
    // is renamed Foo.
    RunList({[] {
                 host::SelectItem(kSpeechEditorList, 0);
                 host::QueueAnswer(kAnswerYes);
                 host::PressKey(kKeyDelete);
             },
             edit(1), rename(u"Spare"), edit(0), rename(u"Foo"), edit(0),
             [] {
                 host::ClearShownDialogs();
                 host::TypeText(kCommandNameEdit, u"Other");
                 // "Other" was given up by the command now called Spare, so it is refused, and No
                 // returns to the dialog.
                 EscapeAnswering(kAnswerNo);
             },
             rename(u"mine"),
             [] {
                 // After the refusal, "mine" (the command's own original name in another case) got
                 // the Save box.
                 EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Error | " + kUsedBox, u"Save | Save Speech Command?"}));
                 EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"mine", u"Spare"}));
                 host::PressKey(kKeyEscape);
             }});
    // The table's lookup tells the cases apart, though the name check at save does not.
    EXPECT_TRUE(TableHas(u"@mine@"));
    EXPECT_FALSE(TableHas(u"@Mine@"));
}

TEST_F(SpeechEditor, NoInTheSaveBoxOrTheCloseBoxStoresNothing) {
    SetUserCommands({Plain(u"Keep")});
    EXPECT_FALSE(RunDialog(-1, {[] {
        // No at the Save box stores nothing and returns false.
        Fill(u"New", 1, u"x", 1, u"@@");
        EscapeAnswering(kAnswerNo);
    }}));
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Save | Save Speech Command?"}));
    EXPECT_FALSE(RunDialog(0, {[] {
        // A changed template, then the close box: the dialog leaves without asking.
        host::TypeText(kCommandTemplateEdit, u"changed @@");
        host::RequestClose(kCommandDialogWindow);
    }}));
    // Only the earlier Save box was shown.
    EXPECT_EQ(host::ShownDialogs().size(), 1u);
    EXPECT_EQ(Users(), (std::vector<UserSpeechCommand>{Plain(u"Keep")}));
}

TEST_F(SpeechEditor, AnUnchangedOddNameIsAcceptedWhenOtherFieldsChange) {
    // The name has a space and a '!', neither of which the name check allows for a new name.
    SetUserCommands({Plain(u"odd name!"), Plain(u"After")});
    EXPECT_TRUE(RunDialog(0, {[] {
        // Only the template changes; the kept name passes without an error box.
        host::TypeText(kCommandTemplateEdit, u"odd @@");
        EscapeAnswering(kAnswerYes);
    }}));
    EXPECT_EQ(Users()[0].ShowTextCommand, u"odd name!");
    EXPECT_EQ(Users()[0].SpeakTextString, u"odd @@");
    // The next command is untouched by the edit of row 0.
    EXPECT_EQ(Users()[1], Plain(u"After"));
}

TEST_F(SpeechEditor, QuotesLineBreaksAndLongTextsAreStoredAsTheMapperNeeds) {
    // 64K accented letters, then &, < and a quote, to check that long text and special characters
    // survive storing.
    const std::u16string longScript = u"get_text \"" + std::u16string(64 * 1024, u'\u00e9') + u"&<\"";
    // Quotes at the start and a 64K run of '<' after the marker.
    const std::u16string longTemplate = u"\"say\" @@ " + std::u16string(64 * 1024, u'<');
    EXPECT_TRUE(RunDialog(-1, {[&] {
        Fill(u"Q1", 0, longScript, 0, longTemplate);
        EscapeAnswering(kAnswerYes);
    }}));
    EXPECT_TRUE(RunDialog(-1, {[&] {
        Fill(u"Q2", 0, u"a\r\nb \"c\"", 0, u"x\ny \"@@\"");
        EscapeAnswering(kAnswerYes);
    }}));
    ASSERT_EQ(Users().size(), 2u);
    // Only quotes become &quot;. The accented letters, & and < are stored as typed.
    EXPECT_EQ(Users()[0].VDJScript, core::ReplaceAll(longScript, u"\"", u"&quot;"));
    // Quotes are dropped from the template rather than escaped.
    EXPECT_EQ(Users()[0].SpeakTextString, core::ReplaceAll(longTemplate, u"\"", u""));
    // "a\r\nb" becomes "a b": each line break is stored as a single space.
    EXPECT_EQ(Users()[1].VDJScript, u"a b &quot;c&quot;");
    // "x\ny" also becomes "x y", and the quotes around the marker are removed.
    EXPECT_EQ(Users()[1].SpeakTextString, u"x y @@");
    // Edited again, the script shows its quotes.
    EXPECT_FALSE(RunDialog(1, {[] {
        EXPECT_EQ(GetControlText(kCommandScriptEdit), u"a b \"c\"");
        host::PressKey(kKeyEscape);
    }}));
}

TEST_F(SpeechEditor, F1InTheDialogShowsItsHelpAndTheDialogGoesOn) {
    EXPECT_FALSE(RunDialog(-1, {[] { host::PressKey(kKeyF1); },
                                [] {
                                    // The dialog's help uses the same modal text window, owned by
                                    // the dialog this time.
                                    const auto help = host::WindowInfo(core::kModalWindow);
                                    ASSERT_TRUE(help);
                                    EXPECT_EQ(help->layout.title, u"Help");
                                    EXPECT_EQ(help->layout.ownerWindow, kCommandDialogWindow);
                                    // The help text includes a template example with the marker.
                                    EXPECT_TRUE(core::Contains(GetControlText(core::kModalText), u"automix @@"));
                                    host::PressKey(kKeyEscape);
                                },
                                [] {
                                    // Closing the help returns activity to the dialog, which then
                                    // closes.
                                    EXPECT_EQ(host::ActiveWindow(), kCommandDialogWindow);
                                    host::RequestClose(kCommandDialogWindow);
                                }}));
}

// ---- Escape while VirtualDJ is connected ------------------------------------------

TEST_F(SpeechEditor, WhileConnectedTheSettingsAreSavedAndTheRebuildWaitsForTheLink) {
    bool connected = true;
    // The editor reads the link state through this query. The lambda refers to the local flag, so
    // the test can change it later.
    vdjlink::SetConnectedQuery([&] { return connected; });
    ASSERT_TRUE(SetupCommandData());
    RunList({[] { host::PressKey('A'); },
             [] {
                 Fill(u"Later", 0, u"x", 0, u"@@");
                 EscapeAnswering(kAnswerYes);
             },
             [] { host::PressKey(kKeyEscape); }});
    // Settings are saved at Escape even while connected.
    EXPECT_TRUE(SettingsSaved());
    // While connected, the table is not rebuilt at Escape.
    EXPECT_FALSE(TableHas(u"@Later@"));
    // The rebuild is queued as exactly one item of gui-thread work instead.
    EXPECT_EQ(core::QueuedGuiThreadWork(), 1u);
    // Run while still connected, the queued work leaves the table unchanged.
    core::RunQueuedGuiThreadWork();
    EXPECT_FALSE(TableHas(u"@Later@"));

    // A second change while still connected: still one rebuild that counts.
    RunList({[] {
        host::SelectItem(kSpeechEditorList, 0);
        host::QueueAnswer(kAnswerYes);
        host::PressKey(kKeyDelete);
        host::PressKey('A');
    },
             [] {
                 Fill(u"Second", 0, u"x", 0, u"@@");
                 EscapeAnswering(kAnswerYes);
             },
             [] { host::PressKey(kKeyEscape); }});
    connected = false;
    // A snapshot so the next check can show the queued work really replaced the table.
    const auto before = vdjlink::CommandData();
    core::RunQueuedGuiThreadWork();
    // Once the link is down, running the queued work leaves nothing queued.
    EXPECT_EQ(core::QueuedGuiThreadWork(), 0u);
    EXPECT_NE(vdjlink::CommandData(), before);
    // Later was deleted in the second run and Second was added, so only Second is in the rebuilt
    // table.
    EXPECT_FALSE(TableHas(u"@Later@"));
    EXPECT_TRUE(TableHas(u"@Second@"));
}

// A rebuild that meets bad custom commands and a file it cannot write shows
// its boxes as before, in order, but only once the link state is free again:
// VirtualDJ connecting while a box waits for the user gets its link at once.
// Both roads: the rebuild at Escape, and the one that waited for the link to
// go down.
TEST_F(SpeechEditor, TheRebuildsBoxesComeOnceTheLinkStateIsFree) {
    // Enough user commands for the rebuild to show its maximum-commands box first.
    SetManyUserCommands(1010);
    // A custom command whose name has a space, which the rebuild's import rejects with its own
    // box.
    Write(DefaultFilePath(),
          "<corvalen Command=\"@Bad Name@\" AnnounceMode=\"auto\" Speech=\"x @@\" Script=\"get_text x\" />\n");
    // A folder where VirtualDJ's mapper goes: the mapper cannot be written.
    std::filesystem::create_directories(folders.Native(Docs() + u"\\Mappers\\Corvalen.xml"));
    // Each entry is title, text and flags as a number, in the order the boxes must come.
    const std::vector<std::u16string> expected = {
        u"Error | Maximum commands has been reached. | 16",
        u"Error in Command Import From AccessibilityScripts.xml | Error with command @Bad Name@\r\n"
        u"Command name can only hold letters and digits between the '@'.\r\n | 16",
        u"Error | Cannot create device mapper file | 0",
    };

    // At each box VirtualDJ connects: the engine thread takes the link
    // state's hold to put the link up.
    struct Connection {
        // Set by the thread once it holds the link state.
        std::atomic<bool> linked{false};
        std::thread thread;
    };
    // The unique_ptr keeps each Connection at a fixed address while the vector grows, because its
    // thread refers to it.
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<bool> linkedWhileShown;
    // Runs while each box is shown. A thread takes the link state's hold, as VirtualDJ connecting
    // would.
    host::SetDialogObserver([&](const host::ShownDialog&) {
        Connection& c = *connections.emplace_back(std::make_unique<Connection>());
        c.thread = std::thread([&c] {
            // The hold is taken when free; while another holder has it, this call waits.
            const auto hold = vdjlink::HoldLinkState();
            c.linked = true;
        });
        // It takes the hold at once, or waits for it (the bound only ends a
        // test whose thread would do neither).
        ASSERT_TRUE(platform::WaitFor([&] { return c.linked.load() || vdjlink::LinkStateWaiters() > 0; }, 60'000, 1));
        // True means the hold was free while the box was up. Every box must show true.
        linkedWhileShown.push_back(c.linked.load());
    });
    bool connected = false;
    vdjlink::SetConnectedQuery([&] { return connected; });

    // The first pass applies at once. The second queues the rebuild while connected and runs it
    // after the link drops.
    for (const bool connectedAtEscape : {false, true}) {
        SCOPED_TRACE(connectedAtEscape ? "the rebuild waited for the link to go down" : "the rebuild at Escape");
        host::ClearShownDialogs();
        linkedWhileShown.clear();
        connected = connectedAtEscape;
        // The same apply step that Escape in the list runs.
        ApplyUserCommandChanges();
        if (connectedAtEscape) {
            // While connected, the apply shows no boxes and only queues the rebuild.
            EXPECT_TRUE(host::ShownDialogs().empty());
            connected = false;
            core::RunQueuedGuiThreadWork();
        }
        // Every thread got its hold before the box it started at closed; joining here cleans them
        // up before the next pass.
        for (const auto& c : connections) c->thread.join();
        connections.clear();

        std::vector<std::u16string> shown;
        for (const auto& dialog : host::ShownDialogs())
            shown.push_back(dialog.title + u" | " + dialog.text + u" | " + core::NumberToText(dialog.flags));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(linkedWhileShown, std::vector<bool>(expected.size(), true));
        // Despite the errors, the rebuild still puts user commands in the table.
        EXPECT_TRUE(TableHas(u"@U1@"));
        // The device file is written even though the mapper file could not be.
        EXPECT_GT(platform::FileSize(Docs() + u"\\Devices\\Corvalen.xml"), 0);
    }
    // The observer refers to locals of this test, so it must not outlive it.
    host::SetDialogObserver(nullptr);
}

}  // namespace
#endif
