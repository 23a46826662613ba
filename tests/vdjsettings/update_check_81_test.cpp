#include <gtest/gtest.h>

#include <filesystem>

#include "announce/services.h"
#include "platform/code_signature.h"
#include "platform/files.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/services.h"
#include "vdjsettings/update_check_81.h"
#include "vdjsettings_fixture.h"

namespace {

using vdjsettings::Check81SaveUpdateSetting;
using vdjsettings::IsVDJ81;
using vdjtest::SettingsFile;

class UpdateCheck81 : public vdjtest::VDJSettingsTest {
protected:
    UpdateCheck81() {
        // Every test starts from the state of a fresh program: no 8.1 launched.
        Check81SaveUpdateSetting(u"start", Exe(100'000'001));
    }
    // An executable of the given size (a sparse file: nothing is written).
    std::u16string Exe(std::int64_t size) const {
        const std::u16string path = folders.ProgramFiles() + u"\\VirtualDJ\\virtualdj8.exe";
        folders.Write(path, "");
        std::filesystem::resize_file(folders.Native(path), static_cast<std::uintmax_t>(size));
        return path;
    }
    std::u16string Kept() const { return core::WithSettings([](core::Settings& s) { return s.SavedCheckUpdates; }); }
    std::string Holding(std::string_view value) const {
        return SettingsFile(value.empty() ? "\t\t<checkUpdates />\r\n"
                                          : "\t\t<checkUpdates>" + std::string(value) + "</checkUpdates>\r\n");
    }
    std::string Modified(std::string_view value) const {
        return SettingsFile("\t\t<checkUpdates modified=\"yes\">" + std::string(value) + "</checkUpdates>\r\n");
    }
};

// Up to 100,000,000 bytes, or no file at all, is VirtualDJ 8.1.
TEST_F(UpdateCheck81, SizeDecidesWhatIs81) {
    WriteSettings(Holding("no"));
    const struct {
        std::int64_t size;
        bool is81;
    } cases[] = {{100'000'000, true}, {100'000'001, false}, {-1, true}, {0, true}};
    for (const auto& c : cases) {
        const std::u16string exe = c.size < 0 ? folders.ProgramFiles() + u"\\gone.exe" : Exe(c.size);
        Check81SaveUpdateSetting(u"start", exe);
        EXPECT_EQ(IsVDJ81(), c.is81) << c.size;
    }
}

// "yes" is switched off for the run and put back at the end; any other value
// is left alone at both ends, and the flag stays set after such an end.
TEST_F(UpdateCheck81, SwitchedOffForTheRunAndPutBack) {
    WriteSettings(Holding("yes"));
    Check81SaveUpdateSetting(u"start", Exe(90'000'000));
    EXPECT_TRUE(IsVDJ81());
    EXPECT_EQ(ReadSettings(), Modified("no"));
    EXPECT_EQ(Kept(), u"yes");
    Check81SaveUpdateSetting(u"end", u"");
    EXPECT_EQ(ReadSettings(), Modified("yes"));
    EXPECT_FALSE(IsVDJ81());
    EXPECT_EQ(Kept(), u"");

    for (std::string_view value : {"no", "", "absent"}) {
        const std::string file = value == "absent" ? SettingsFile("") : Holding(value);
        WriteSettings(file);
        Check81SaveUpdateSetting(u"start", Exe(90'000'000));
        Check81SaveUpdateSetting(u"end", u"");
        EXPECT_EQ(ReadSettings(), file) << value;
        EXPECT_TRUE(IsVDJ81()) << value;
    }
}

// A later VirtualDJ: settings.xml is not even read (a held file costs no
// waiting), and the end that follows does nothing. Modes are exact.
TEST_F(UpdateCheck81, LaterVersionsAndOtherModesLeaveTheFile) {
    WriteSettings(Holding("yes"));
    {
        const platform::HeldFile vdj = platform::HoldFile(SettingsPath());
        const std::int64_t start = clock.Now();
        Check81SaveUpdateSetting(u"start", Exe(100'000'001));
        EXPECT_EQ(clock.Now(), start);
    }
    EXPECT_FALSE(IsVDJ81());
    Check81SaveUpdateSetting(u"end", u"");
    Check81SaveUpdateSetting(u"Start", Exe(90'000'000));
    Check81SaveUpdateSetting(u"END", u"");
    EXPECT_EQ(ReadSettings(), Holding("yes"));
    EXPECT_FALSE(IsVDJ81());
}

// VirtualDJ ended without its exit message: the next launch finds the "no"
// the program wrote, but the user's "yes" stays kept and the next end puts it
// back. A write that fails at the end keeps it too.
TEST_F(UpdateCheck81, KeptYesSurvivesAMissingEndAndAFailedWrite) {
    WriteSettings(Holding("yes"));
    Check81SaveUpdateSetting(u"start", Exe(90'000'000));
    Check81SaveUpdateSetting(u"start", Exe(90'000'000));
    EXPECT_EQ(Kept(), u"yes");
    Check81SaveUpdateSetting(u"start", Exe(100'000'001));  // even a later VirtualDJ in between
    EXPECT_EQ(Kept(), u"yes");
    {
        const platform::HeldFile vdj = platform::HoldFile(SettingsPath());
        Check81SaveUpdateSetting(u"end", u"");
    }
    EXPECT_EQ(ReadSettings(), Modified("no"));
    EXPECT_EQ(Kept(), u"yes");
    Check81SaveUpdateSetting(u"end", u"");
    EXPECT_EQ(ReadSettings(), Modified("yes"));
    EXPECT_EQ(Kept(), u"");
    // An end without a launch (VirtualDJ started by the user) does nothing.
    WriteSettings(Holding("no"));
    Check81SaveUpdateSetting(u"end", u"");
    EXPECT_EQ(ReadSettings(), Holding("no"));
}

// The announcement engine restores the update check at VirtualDJ's exit
// message through the registration.
TEST_F(UpdateCheck81, TheEngineRestoresAtVirtualDJsExit) {
    vdjsettings::RegisterServices();
    WriteSettings(Holding("yes"));
    Check81SaveUpdateSetting(u"start", Exe(90'000'000));
    announce::Check81SaveUpdateSetting(u"end", u"");
    EXPECT_EQ(ReadSettings(), Modified("yes"));
    announce::ResetServices();
    core::SetVDJDocsPathLookup(nullptr);
}

}  // namespace
