// The dialog match texts of each of VirtualDJ's languages, and how the watch
// reads the recognised texts of VirtualDJ's dialogs with them (the authored
// texts in data/dialogs/<language>/, as the text recognition gives them).
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/text.h"
#include "embedded/Fixtures_screenreading.h"
#include "screenreading/dialog_match.h"
#include "screenreading/dialog_match_texts.h"

namespace screenreading {
void PrintTo(const OCRMatchTextSet& t, std::ostream* out) {
    for (const std::u16string* field : {&t.Welcome, &t.Connect, &t.Updated, &t.Security, &t.Tutorials, &t.Extensions,
                                        &t.DontShowAgain, &t.TagEditor, &t.PlaylistName, &t.Singer}) {
        *out << '"' << core::ToUtf8(*field) << "\" ";
    }
}
}  // namespace screenreading

namespace {

using namespace screenreading;

const char* const kLanguages[] = {"spanish", "english", "german", "french", "portuguese"};

std::u16string Dialog(const std::string& language, const std::string& name) {
    return core::FromUtf8(embedded::Fixtures_screenreadingText("dialogs/" + language + "/" + name + ".txt"));
}

class MatchTexts : public ::testing::Test {
protected:
    void SetUp() override { ResetOCRMatchTexts(); }
    void TearDown() override { ResetOCRMatchTexts(); }
};

TEST_F(MatchTexts, EachLanguageHasItsWordsAsTheRecognitionReadsThem) {
    // Welcome, Connect, Updated, Security, Tutorials, Extensions, DontShowAgain,
    // TagEditor, PlaylistName, Singer.
    const std::map<std::u16string, OCRMatchTextSet> expected = {
        {u"spanish",
         {u"BIENVENIDO A VIRTUALDJ", u"CONECTAR", u"SU VIRTUALDJ HA SIDO ACTUALIZADO", u"SEGURIDAD", u"TUTORIALES",
          u"EXTENSIONS", u"NO MOSTRAR DE NUEVO", u"EDITOR DE ETIQUETAS",
          u"INGRESE NOMBRE PARA LA LISTA DE REPRODUCCCI\u00D6N", u"CANTANTE"}},
        {u"english",
         {u"WELCOME TO VIRTUAL", u"CONNECT", u"YOUR VIRTUALDJ HAS JUST BEEN UPDATED", u"SECURITY", u"TUTORIALS",
          u"EXTENSIONS", u"DONT SHOW AGAIN", u"TAG EDITOR", u"ENTER NAME FOR PLAYLIST", u"SINGER"}},
        {u"german",
         {u"WILLKOMMEN ZU", u"VERBINDEN", u"NEUES UPDATE VERF\u00DCGBAR", u"SICHERHEI", u"TUTORIALS", u"EXTENSIONS",
          u"FENSTER NICHT ERNEUT ANZEIGEN", u"TAG EDITOR", u"NAME DER PLAYLIST", u"SANGER"}},
        {u"french",
         {u"BIENVENUE CHEZ", u"CONNECTER", u"VOUS AVEZ \u00C9T\u00C9 MIS JOUR", u"S\u00C9CURIT\u00C9", u"TUTORIELS",
          u"EXTENSIONS", u"NE PLUS MONTRER", u"EDITEUR DE TAGS", u"ENTRER UN NOM POUR LA PLAYLIST", u"CHANTEUR"}},
        {u"portuguese",
         {u"BEM-VINDO AO VIRTUAL", u"CONECTAR", u"ATUALIZAG\u00C4O COMPLETA", u"SEGURANGA", u"TUTORIAIS",
          u"EXTENSIONS", u"N\u00C4O MOSTRAR", u"EDITOR DE TAG", u"DIGITAR NOME PARA PLAYLIST", u"CANTOR"}},
    };
    for (const auto& [language, texts] : expected) {
        SCOPED_TRACE(core::ToUtf8(language));
        ResetOCRMatchTexts();
        EXPECT_TRUE(SelectOCRMatchTexts(language));
        EXPECT_EQ(OCRMatchTexts(), texts);
    }
}

TEST_F(MatchTexts, TheLanguageValueIsReadWithoutBlanksAndCase) {
    struct Case {
        std::u16string value;
        bool chosen;
        std::u16string welcome;  // afterwards, with German chosen before
    };
    const Case cases[] = {
        {u"English", true, u"WELCOME TO VIRTUAL"},
        {u"  ENGLISH  ", true, u"WELCOME TO VIRTUAL"},
        {u"Portuguese", true, u"BEM-VINDO AO VIRTUAL"},
        {u"Italian", false, u"WILLKOMMEN ZU"},
        {u"", false, u"WILLKOMMEN ZU"},
        {u"Not Set", false, u"WILLKOMMEN ZU"},
        {u"Not Available", false, u"WILLKOMMEN ZU"},
        {u"\tenglish", false, u"WILLKOMMEN ZU"},
        {u"eng lish", false, u"WILLKOMMEN ZU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.value));
        ASSERT_TRUE(SelectOCRMatchTexts(u"german"));
        EXPECT_EQ(SelectOCRMatchTexts(c.value), c.chosen);
        EXPECT_EQ(OCRMatchTexts().Welcome, c.welcome);
    }

    // Without an earlier choice, an unknown language leaves every word empty.
    ResetOCRMatchTexts();
    EXPECT_FALSE(SelectOCRMatchTexts(u"Italian"));
    EXPECT_EQ(OCRMatchTexts(), OCRMatchTextSet{});
}

TEST_F(MatchTexts, PortBlanksTheAnsweredDialogsAndKeepsTheRest) {
    ASSERT_TRUE(SelectOCRMatchTexts(u"french"));
    const OCRMatchTextSet french = OCRMatchTexts();
    ASSERT_TRUE(SelectOCRMatchTexts(u" Port"));
    OCRMatchTextSet expected = french;
    expected.Welcome = expected.Updated = expected.Security = u"";
    expected.Tutorials = expected.Extensions = expected.Singer = u"";
    EXPECT_EQ(OCRMatchTexts(), expected);

    // Neither login panel, update nor security question is known now; the
    // tag editor and the playlist name still are.
    for (const char* name : {"login", "update", "security"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MatchDialogText(Dialog("french", name), OCRMatchTexts(), u"", false, 1, 0).dialog,
                  DialogKind::Untrapped);
    }
    EXPECT_EQ(MatchDialogText(Dialog("french", "tageditor"), OCRMatchTexts(), u"", false, 1, 0).dialog,
              DialogKind::TagEditor);
    EXPECT_EQ(MatchDialogText(Dialog("french", "playlist"), OCRMatchTexts(), u"", false, 1, 0).dialog,
              DialogKind::PlaylistName);
}

TEST_F(MatchTexts, EveryAuthoredDialogIsKnownInItsLanguageAndNoOther) {
    const std::map<std::string, DialogKind> dialogs = {
        {"settings", DialogKind::SettingsPanel}, {"tageditor", DialogKind::TagEditor},
        {"singer", DialogKind::SingerEditor},    {"playlist", DialogKind::PlaylistName},
        {"update", DialogKind::Update},          {"login", DialogKind::Login},
        {"security", DialogKind::Security},      {"unknown", DialogKind::Untrapped},
    };
    for (const char* language : kLanguages) {
        ASSERT_TRUE(SelectOCRMatchTexts(core::FromUtf8(language)));
        for (const auto& [name, kind] : dialogs) {
            SCOPED_TRACE(std::string(language) + "/" + name);
            const std::u16string raw = Dialog(language, name);
            ASSERT_FALSE(raw.empty());
            EXPECT_TRUE(raw.ends_with(u"\r\n"));
            EXPECT_EQ(MatchDialogText(raw, OCRMatchTexts(), u"", false, 0x10, 0x20).dialog, kind);
        }
    }
    // The answered dialogs of one language mean nothing in another.
    ASSERT_TRUE(SelectOCRMatchTexts(u"english"));
    for (const char* language : {"spanish", "german", "french", "portuguese"}) {
        for (const char* name : {"login", "update", "security"}) {
            SCOPED_TRACE(std::string(language) + "/" + name);
            EXPECT_EQ(MatchDialogText(Dialog(language, name), OCRMatchTexts(), u"", false, 0x10, 0x20).dialog,
                      DialogKind::Untrapped);
        }
    }
}

TEST_F(MatchTexts, RowsComeInOrderAndEachNeedsItsWords) {
    ASSERT_TRUE(SelectOCRMatchTexts(u"english"));
    const OCRMatchTextSet& texts = OCRMatchTexts();
    struct Case {
        const char* what;
        std::u16string raw;
        DialogKind kind;
    };
    const Case cases[] = {
        {"a settings panel that also shows the security word", Dialog("english", "settings"),
         DialogKind::SettingsPanel},
        {"the greeting alone", u"Welcome to VirtualDJ\r\nEmail\r\nPassword\r\n", DialogKind::Untrapped},
        {"connect alone", u"Connect\r\n", DialogKind::Untrapped},
        {"greeting and connect in any case", u"welcome to virtualdj\r\nconnect\r\n", DialogKind::Login},
        {"update before login", u"Welcome to VirtualDJ\r\nConnect\r\nYour VirtualDJ has just been updated\r\n",
         DialogKind::Update},
        {"login before security", u"Security\r\nWelcome to VirtualDJ\r\nConnect\r\n", DialogKind::Login},
        {"tag editor before singer", u"Tag Editor\r\nSinger\r\n", DialogKind::TagEditor},
        {"words broken over two lines", u"Tag\r\nEditor\r\n", DialogKind::Untrapped},
        {"nothing recognised", u"", DialogKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MatchDialogText(c.raw, texts, u"", false, 0x10, 0x20).dialog, c.kind);
    }
    // An unknown text is noted once per window.
    EXPECT_EQ(ChooseDialog(u"SOMETHING\r\n", texts, false, 0x10, 0x10), DialogKind::None);
    // VirtualDJ 8.1: no dialog at all.
    for (const char* name : {"settings", "login", "update", "security", "unknown"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MatchDialogText(Dialog("english", name), texts, u"", true, 0x10, 0x20).dialog, DialogKind::None);
    }
}

TEST_F(MatchTexts, TheComparedTextIsUpperCaseWithoutTheDontShowAgainWords) {
    ASSERT_TRUE(SelectOCRMatchTexts(u"portuguese"));
    const std::u16string raw = Dialog("portuguese", "security");
    const DialogMatch first = MatchDialogText(raw, OCRMatchTexts(), u"", false, 0x10, 0);
    EXPECT_EQ(first.processed,
              u"SEGURANGA\r\nUM PLUGIN QUER ACESSAR A INTERNET.\r\nDESEJA PERMITIR?\r\n NOVAMENTE\r\nPERMITIR\r\nBLOQUEAR\r\n");
    // The same dialog read with the choice in another case, or without it,
    // is the same text: nothing more is done.
    for (const std::u16string& other :
         {core::ReplaceAll(raw, u"N\u00E4o mostrar", u"n\u00C4O MOSTRAR"), core::ReplaceAll(raw, u"N\u00E4o mostrar", u"")}) {
        const DialogMatch again = MatchDialogText(other, OCRMatchTexts(), first.processed, false, 0x10, 0x10);
        EXPECT_TRUE(again.sameAsLast);
        EXPECT_EQ(again.dialog, DialogKind::None);
    }
    // Without a DontShowAgain word nothing is removed.
    OCRMatchTextSet noWords = OCRMatchTexts();
    noWords.DontShowAgain.clear();
    EXPECT_EQ(ProcessDialogText(u"n\u00E4o mostrar", noWords), u"N\u00C4O MOSTRAR");
}

}  // namespace
