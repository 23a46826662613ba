// What the two choosers list and preselect.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "audioconfig/choosers.h"

namespace {

using namespace audioconfig;

class ChooserLists : public testing::Test {
protected:
    void SetUp() override {
        audiotest::ResetAudioState();
        VDJAudioDevices() = {
            {u"{1}", u"In A", u"wasapiin", u"in"},   {u"{1}", u"In A (Alt)", u"sles", u"in"},
            {u"{2}", u"Out B", u"wasapi", u"out"},   {u"{3}", u"Both C", u"asio", u"both"},
            {u"{4}", u"Out B", u"coreaudio", u"out"}, {u"", u"Odd", u"", u""},
        };
    }
};

TEST_F(ChooserLists, DevicesFitTheSourceAndTheLastOfTheNameIsPreselected) {
    struct Case {
        const char16_t *source, *defaultName;
        std::vector<std::u16string> entries;
        std::vector<int> devices;
        int selected;
    } cases[] = {
        {u"headphones", u"Out B", {u"Out B", u"Both C", u"Out B"}, {2, 3, 4}, 2},
        {u"mic", u"In A (Alt)", {u"In A", u"In A (Alt)", u"Both C"}, {0, 1, 3}, 1},
        {u"aux", u"", {u"Both C", u"Odd"}, {3, 5}, 0},
        {u"master", u"default", {u"Out B", u"Both C", u"Out B"}, {2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.source));
        const ChooserList list = AudioChooserEntries(2, c.defaultName, c.source);
        EXPECT_EQ(list.Entries, c.entries);
        EXPECT_EQ(list.Devices, c.devices);
        EXPECT_EQ(list.Selected, c.selected);
    }
    VDJAudioDevices().clear();
    EXPECT_EQ(AudioChooserEntries(2, u"", u"master").Selected, -1);
}

// Of devices of one name the row's own is preselected: by its identifier
// (and type), else the one it was completed from, else the first of its name
// and type.
TEST_F(ChooserLists, TheRowsOwnDeviceIsPreselected) {
    VDJAudioDevices() = {
        {u"{2}", u"Out B", u"wasapi", u"out"}, {u"{4}", u"Out B", u"coreaudio", u"out"},
        {u"{4}", u"Out B", u"asio", u"out"},   {u"", u"Odd", u"", u"out"},
        {u"", u"Odd", u"", u"out"},            {u"{9}", u"Gone", u"wasapi", u"in"},
    };
    auto row = [](const char16_t* name, const char16_t* id, const char16_t* type, int completedFrom = -1) {
        AudioConfigRow r;
        r.Source = u"master";
        r.DeviceName = name;
        r.HardwareID = id;
        r.DeviceType = type;
        r.DetectedDevice = completedFrom;
        return r;
    };
    const struct {
        AudioConfigRow row;
        int own, selected;  // the device, and its entry in the master chooser
    } cases[] = {
        {row(u"Out B", u"{2}", u"wasapi"), 0, 0},
        {row(u"Out B", u"{4}", u"coreaudio"), 1, 1},
        {row(u"Out B", u"{4}", u"asio"), 2, 2},
        {row(u"Out B", u"{4}", u"wasapi"), 1, 1},   // the identifier alone
        {row(u"Out B", u"{7}", u"wasapi"), -1, 2},  // not detected: the last of the name
        {row(u"Odd", u"", u"", 4), 4, 4},
        {row(u"Odd", u"", u""), 3, 3},
        {row(u"Gone", u"{9}", u"wasapi"), 5, 0},    // an input device: not offered for master
        {row(u"default", u"", u""), -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.row.DeviceName + u" " + c.row.HardwareID + u" " + c.row.DeviceType));
        EXPECT_EQ(RowsDetectedDevice(c.row), c.own);
        EXPECT_EQ(AudioChooserEntries(2, c.row.DeviceName, c.row.Source, c.own).Selected, c.selected);
    }
}

TEST_F(ChooserLists, SourcesAndChannels) {
    const ChooserList sources = AudioChooserEntries(1, u"mic", u"");
    EXPECT_EQ(sources.Entries.size(), 15u);
    EXPECT_EQ(sources.Selected, -1);
    EXPECT_EQ(AudioChooserEntries(3, u"chan 3 & 4", u"").Selected, 1);
    EXPECT_EQ(AudioChooserEntries(3, u"", u"").Selected, 0);
    EXPECT_EQ(AudioChooserEntries(3, u"chan 2 & nothing", u"").Selected, 16);
    EXPECT_TRUE(AudioChooserEntries(4, u"", u"").Entries.empty());
}

TEST_F(ChooserLists, ConfigurationsToChooseAndToDelete) {
    const std::u16string store = audiotest::StoreWith(
        u"\t<audioConfig current=\"Club\">\r\n"
        u"\t\t<setup name=\"config 1\">\r\n\t\t</setup>\r\n"
        u"\t\t<setup name=\"Club\">\r\n\t\t</setup>\r\n"
        u"\t\t<setup name=\"config 2\">\r\n\t\t</setup>\r\n"
        u"\t\t<setup name=\"Club\">\r\n\t\t</setup>\r\n"
        u"\t\t<setup name=\"Home\">\r\n\t\t</setup>\r\n"
        u"\t</audioConfig>\r\n");
    EXPECT_EQ(ConfigChooserNames(store, u"Club", u"select"),
              (std::vector<std::u16string>{u"config 1", u"Club", u"config 2", u"Home"}));
    EXPECT_EQ(ConfigChooserNames(store, u"Club", u"delete"), (std::vector<std::u16string>{u"Home"}));
    AudioState().AllowDefaultAudioConfigEdit = true;
    EXPECT_EQ(ConfigChooserNames(store, u"Club", u"delete"),
              (std::vector<std::u16string>{u"config 1", u"config 2", u"Home"}));
    // A first configuration without a name lists nothing.
    EXPECT_TRUE(ConfigChooserNames(audiotest::StoreWith(u"\t<audioConfig current=\"\">\r\n\t\t<setup name=\"\">\r\n"
                                                        u"\t\t</setup>\r\n\t\t<setup name=\"A\">\r\n\t\t</setup>\r\n"
                                                        u"\t</audioConfig>\r\n"),
                                   u"", u"select")
                    .empty());
}

}  // namespace
