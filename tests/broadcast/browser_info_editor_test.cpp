// The browser information editor and its field chooser, driven through the
// headless windows: keys, spoken confirmations, the refused empty list, and
// the Tools menu's entry that stores the result.
#ifndef _WIN32

#include <gtest/gtest.h>

#include "broadcast/browser_info.h"
#include "broadcast/browser_info_editor.h"
#include "broadcast/services.h"
#include "broadcast_fixture.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "shell/main_window.h"
#include "shell/menu_events.h"

namespace {

using namespace broadcast;
using platform::kShift;
// The first six rows of the browser table in table order; it is also the BrowserTags value that
// the menu test expects to find before it changes anything.
const std::u16string kDefault = u"<TY><TI><AR><BP><LE><YR>";

// Each test runs one call under Run and passes a list of steps. The steps press keys, select rows
// and inspect windows while that call is still in progress.
class BrowserInfoEditor : public broadcasttest::WindowTest {
protected:
    // Returns whatever the editor returns for `tags`. It also checks that the editor window is
    // closed once the call returns, so no test can leave the editor open for the next one.
    std::u16string Edit(std::u16string_view tags, std::vector<std::function<void()>> steps) {
        std::u16string result;
        Run(std::move(steps), [&] { result = OpenBrowserInfoEditor(tags); });
        EXPECT_FALSE(platform::IsWindowOpen(kBrowserInfoWindow));
        return result;
    }
    // Copies `expected` into the lambda by value, because the step runs later, after the caller's
    // temporary vector has been destroyed.
    static std::function<void()> ListIs(std::vector<std::u16string> expected) {
        return [expected] { EXPECT_EQ(Items(kBrowserInfoList), expected); };
    }
};

// Both lookups match case exactly: a lowercase tag has no label, and a lowercase label has no tag.
// Either miss gives an empty string.
TEST(BrowserInfoTags, LabelsAndTagsGoThroughTheTable) {
    EXPECT_EQ(BrowserInfoLabelOfTag(u"<HM>"), u"Harmonic Key");
    EXPECT_EQ(BrowserInfoLabelOfTag(u"<hm>"), u"");
    EXPECT_EQ(BrowserInfoTagOfLabel(u"Tempo / BPM"), u"<BP>");
    EXPECT_EQ(BrowserInfoTagOfLabel(u"tempo / bpm"), u"");
    // In the last case the eighteen `<ZZ>` pieces fill 72 characters. That makes `<GN>` the
    // nineteenth piece, which is kept, and `<KY>` the twentieth, which is dropped, so only Genre
    // results. Duplicate tags stay as separate labels, in their original order.
    const struct {
        std::u16string tags;
        std::vector<std::u16string> labels;
    } cases[] = {
        {kDefault, {u"Type", u"Title", u"Artist", u"Tempo / BPM", u"Length", u"Year"}},
        {u"", {}},
        {u"x<TY>, <ZZ><ti><AR>", {u"Artist"}},  // only pieces that are exactly a tag
        {u"<AR><TI><AR>", {u"Artist", u"Title", u"Artist"}},
        // Only the first 19 pieces count.
        {std::u16string(18 * 4, u'\0').replace(0, 72, u"<ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ><ZZ>") +
             u"<GN><KY>",
         {u"Genre"}},
    };
    // Streams the input tags as UTF-8, so a failing case names the text that produced it.
    for (const auto& c : cases) EXPECT_EQ(BrowserInfoLabelsOfTags(c.tags), c.labels) << core::ToUtf8(c.tags);
    // Unknown labels such as "nothing" are dropped, and the remaining tags keep the order of the
    // labels.
    EXPECT_EQ(BrowserInfoTagsOfLabels({u"Key", u"nothing", u"Title"}), u"<KY><TI>");
}

TEST_F(BrowserInfoEditor, OpensOnTheTagsAndEscapeKeepsThem) {
    EXPECT_EQ(Edit(kDefault, {ListIs({u"Type", u"Title", u"Artist", u"Tempo / BPM", u"Length", u"Year"}),
                              [] {
                                  // GetControlState reports the list's selected row, and -1 means
                                  // the list opens with no row selected.
                                  const auto window = platform::host::WindowInfo(kBrowserInfoWindow);
                                  ASSERT_TRUE(window.has_value());
                                  EXPECT_EQ(window->layout.title, u"Browser Track Information Editor");
                                  EXPECT_EQ(window->layout.ownerWindow, core::kMainWindow);
                                  EXPECT_EQ(platform::FocusedControl(), kBrowserInfoList);
                                  EXPECT_EQ(platform::GetControlState(kBrowserInfoList), -1);
                              },
                              Key(platform::kKeyReturn),  // nothing
                              Key(platform::kKeyEscape)}),
              kDefault);
    // Speech drops single quotes.
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{core::ReplaceAll(localization::LangSpeechBrowserTagsWindowHelp(), u"'", u""),
                                                     localization::LangBrowserTagWindowClosed()}));
    // The first-use message is spoken once.
    platform::host::ClearSpeechEvents();
    // The result is rebuilt from the list and not from the input text. The stray characters and
    // the unknown `<ZZ>` disappear, so "<AR>" comes back instead of the original string.
    EXPECT_EQ(Edit(u"x<TY>y<ZZ><AR>", {ListIs({u"Artist"}), Key(platform::kKeyEscape)}), u"<AR>");
    EXPECT_EQ(Spoken(), std::vector<std::u16string>{localization::LangBrowserTagWindowClosed()});
}

TEST_F(BrowserInfoEditor, MovesAndRemovesTheSelectedField) {
    // With this setting false the first-use help is not spoken, so Spoken() holds only the
    // editor's own announcements.
    core::WithSettings([](core::Settings& s) { s.SWTagBrowserMessage = false; });
    // Trace: U on row 0 cannot move and says "at top". D on row 1 moves Title to row 2, and the
    // selection follows it. Shift+Down on Year (row 5) says "at bottom". Shift+Up then moves Year
    // to row 4, above Length. Delete removes Year, and R on row 0 removes Type. So U/D and
    // Shift+Up/Down both move the selection, and R and Delete both remove it.
    const std::u16string result = Edit(
        kDefault, {// With nothing selected, remove and move change nothing and say nothing.
                   Key('R'), Key(platform::kKeyDelete), Key('U'), Key('D'), Key(platform::kKeyUp, kShift),
                   ListIs({u"Type", u"Title", u"Artist", u"Tempo / BPM", u"Length", u"Year"}),
                   Select(kBrowserInfoList, 0), Key('U'), Select(kBrowserInfoList, 1), Key('D'),
                   [] { EXPECT_EQ(platform::GetControlState(kBrowserInfoList), 2); },
                   ListIs({u"Type", u"Artist", u"Title", u"Tempo / BPM", u"Length", u"Year"}),
                   Select(kBrowserInfoList, 5), Key(platform::kKeyDown, kShift), Key(platform::kKeyUp, kShift),
                   Key(platform::kKeyDelete), Select(kBrowserInfoList, 0), Key('R'),
                   ListIs({u"Artist", u"Title", u"Tempo / BPM", u"Length"}), Key(platform::kKeyEscape)});
    // The returned tags follow the final list order, not the order of the tags that were passed
    // in.
    EXPECT_EQ(result, u"<AR><TI><BP><LE>");
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{
                            u"Type at top of list", u"Title moved down", u"Year at bottom of list", u"Year moved up",
                            u"Year removed", u"Type removed", localization::LangBrowserTagWindowClosed()}));
}

TEST_F(BrowserInfoEditor, AnEmptyListIsRefusedAndFilledAgain) {
    core::WithSettings([](core::Settings& s) { s.SWTagBrowserMessage = false; });
    // After both rows are removed, Escape does not close the editor. An error box appears instead,
    // and the list is refilled with the fields it opened with.
    const std::u16string result =
        Edit(u"<KY><GN>", {Select(kBrowserInfoList, 0), Key('R'), Select(kBrowserInfoList, 0), Key('R'),
                           ListIs({}), Key(platform::kKeyEscape),
                           [] {
                               EXPECT_TRUE(platform::IsWindowOpen(kBrowserInfoWindow));
                               ASSERT_EQ(Boxes().size(), 1u);
                               EXPECT_EQ(Boxes()[0].title, localization::LangError());
                               EXPECT_EQ(Boxes()[0].text, localization::LangYouNeedAtLeastOneItem());
                           },
                           ListIs({u"Key", u"Genre"}), Select(kBrowserInfoList, 1), Key('U'),
                           [] { platform::host::RequestClose(kBrowserInfoWindow); }});
    EXPECT_EQ(result, u"<GN><KY>");
}

TEST_F(BrowserInfoEditor, TheChooserOffersOnlyFieldsNotChosen) {
    core::WithSettings([](core::Settings& s) { s.SWTagBrowserMessage = false; });
    // The chooser lists, in table order, only the rows not already in the editor. Row 4 of the
    // remaining ten is Key, and Return appends it at the end of the editor's list.
    const std::u16string result = Edit(
        u"<TY><TI><AR>",
        {Key('A'),
         [] {
             const auto chooser = platform::host::WindowInfo(kBrowserInfoChooserWindow);
             ASSERT_TRUE(chooser.has_value());
             EXPECT_EQ(chooser->layout.title, u"Select Browser Information Track Item");
             // The chooser is owned by the editor window, not by the main window.
             EXPECT_EQ(chooser->layout.ownerWindow, kBrowserInfoWindow);
             EXPECT_EQ(Items(kBrowserInfoChooserList),
                       (std::vector<std::u16string>{u"Tempo / BPM", u"Length", u"Year", u"Album", u"Key",
                                                    u"Harmonic Key", u"Comment", u"Track Number", u"File Name",
                                                    u"Genre"}));
         },
         Select(kBrowserInfoChooserList, 4), Key(platform::kKeyReturn),
         ListIs({u"Type", u"Title", u"Artist", u"Key"}),
         // Escape and F1 in the chooser add nothing; numeric-pad + adds too.
         Key(0x6B), Key(platform::kKeyF1), Select(kBrowserInfoChooserList, 0), Key(platform::kKeyEscape),
         Key('A'), [] { platform::host::RequestClose(kBrowserInfoChooserWindow); },
         Key('A'), Key(platform::kKeyReturn),  // nothing selected
         ListIs({u"Type", u"Title", u"Artist", u"Key"}),
         Key('A'), [] { platform::host::PostEvent({platform::EventKind::Control, kBrowserInfoChooserWindow,
                                                   kBrowserInfoChooserList, platform::kEventLeftDoubleClick}); },
         Key(platform::kKeyEscape)});
    EXPECT_EQ(result, u"<TY><TI><AR><KY>");
    // With every field chosen the chooser is empty and adds nothing.
    std::u16string all;
    // Joining every table tag leaves no field for the chooser to offer.
    for (const auto& item : broadcast::BrowserInfoTable()) all += item.Tag;
    // With the chooser empty, Return adds nothing, and the editor returns its input unchanged.
    EXPECT_EQ(Edit(all, {Key('A'), [] { EXPECT_EQ(platform::CountItems(kBrowserInfoChooserList), 0); },
                         Key(platform::kKeyReturn), Key(platform::kKeyEscape)}),
              all);
}

TEST_F(BrowserInfoEditor, TheDoneButtonClosesOnSpaceOrAButNotOnReturn) {
    core::WithSettings([](core::Settings& s) { s.SWTagBrowserMessage = false; });
    // After Tab moves the focus to Done, Return leaves the editor open, while Space closes it.
    EXPECT_EQ(Edit(kDefault, {Key(platform::kKeyTab), [] { EXPECT_EQ(platform::FocusedControl(), kBrowserInfoDone); },
                              Key(platform::kKeyReturn),
                              [] { EXPECT_TRUE(platform::IsWindowOpen(kBrowserInfoWindow)); },
                              Key(platform::kKeyTab), Key(platform::kKeySpace)}),
              kDefault);
    // With the focus on Done, 'A' closes the editor instead of opening the chooser as it does from
    // the list.
    EXPECT_EQ(Edit(u"<KY>", {Key(platform::kKeyTab), Key('A')}), u"<KY>");
    EXPECT_EQ(Edit(u"<KY>", {[] { platform::host::Click(kBrowserInfoDone); }}), u"<KY>");
}

TEST_F(BrowserInfoEditor, F1ShowsTheHelpAndSpeaksIt) {
    core::WithSettings([](core::Settings& s) { s.SWTagBrowserMessage = false; });
    // The first Escape closes only the help window; the editor stays open until the second Escape.
    Edit(kDefault, {Key(platform::kKeyF1), Key(platform::kKeyEscape),  // closes the help window
                    [] { EXPECT_TRUE(platform::IsWindowOpen(kBrowserInfoWindow)); }, Key(platform::kKeyEscape)});
    const auto spoken = Spoken();
    // Only two speeches occur: the F1 help with its single quotes removed, then the closing
    // message.
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0], core::ReplaceAll(localization::LangBrowserTagWindowF1(), u"'", u""));
}

TEST_F(BrowserInfoEditor, AWindowThatCannotOpenReturnsAtOnce) {
    // When no window can open, the editor returns its input unchanged and the chooser returns an
    // empty string, and neither speaks.
    platform::host::FailWindowOpens(true);
    EXPECT_EQ(OpenBrowserInfoEditor(kDefault), kDefault);
    EXPECT_EQ(SelectBrowserInfoItem(u"<TY>"), u"");
    // Window opening is restored here so that later windows in this test binary open normally.
    platform::host::FailWindowOpens(false);
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(BrowserInfoEditor, TheMenuEntryStoresANewChoiceAndSavesIt) {
    broadcast::RegisterServices();
    core::WithSettings([](core::Settings& s) { s.SWTagBrowserMessage = false; });
    bool quit = false;
    // Unchanged: nothing stored.
    Run({Key(platform::kKeyEscape)}, [&] { shell::HandleMenuEvent(shell::BrowserTrackAnnounceItem, quit); });
    core::WithSettings([](core::Settings& s) { EXPECT_EQ(s.BrowserTags, kDefault); });
    // Changed: stored and the settings saved, though VirtualDJ's files cannot be written.
    Run({Select(kBrowserInfoList, 0), Key('R'), Key(platform::kKeyEscape)},
        [&] { shell::HandleMenuEvent(shell::BrowserTrackAnnounceItem, quit); });
    // Removing the first row stores the remaining five tags.
    core::WithSettings([](core::Settings& s) { EXPECT_EQ(s.BrowserTags, u"<TI><AR><BP><LE><YR>"); });
    // The menu handler leaves `quit` false, so this entry never asks the program to end.
    EXPECT_FALSE(quit);
    // A non-empty VDJvlt.bin in the program folder shows that the settings were written out.
    EXPECT_GT(platform::FileSize(core::ProgramFolder() + u"VDJvlt.bin"), 0);
}

}  // namespace

#endif
