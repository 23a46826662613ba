#include "audioconfig/audio_tables.h"

#include "audioconfig/config_store.h"
#include "audioconfig/detected_devices.h"
#include "core/text.h"
#include "embedded/Data.h"

namespace audioconfig {

namespace {

constexpr std::u16string_view kEndMarker = u"***end***";

std::vector<VDJSource>& Sources() {
    static std::vector<VDJSource> sources;
    return sources;
}

std::vector<ChannelChoice>& Choices() {
    static std::vector<ChannelChoice> choices;
    return choices;
}

std::vector<std::u16string> TableLines(std::u16string_view text) { return core::SplitLines(text); }

}  // namespace

const std::vector<VDJSource>& VDJSources() { return Sources(); }
const std::vector<ChannelChoice>& ChannelChoices() { return Choices(); }

std::vector<ChannelChoice> ReadChannelChoiceTable(std::u16string_view text) {
    const std::vector<std::u16string> lines = TableLines(text);
    std::vector<ChannelChoice> table;
    for (std::size_t i = 0; i + 3 < lines.size() && lines[i] != kEndMarker; i += 4) {
        table.push_back({lines[i], lines[i + 1], lines[i + 2], lines[i + 3]});
    }
    return table;
}

std::vector<VDJSource> ReadVDJSourceTable(std::u16string_view text) {
    const std::vector<std::u16string> lines = TableLines(text);
    std::vector<VDJSource> table;
    for (std::size_t i = 0; i + 1 < lines.size() && lines[i] != kEndMarker; i += 2) {
        table.push_back({lines[i], lines[i + 1]});
    }
    return table;
}

void InitAudioTables() {
    Choices() = ReadChannelChoiceTable(core::FromUtf8(embedded::DataText("audioconfig/channel_choices.txt")));
    Sources() = ReadVDJSourceTable(core::FromUtf8(embedded::DataText("audioconfig/vdj_sources.txt")));
}

int SourceIndex(std::u16string_view source) {
    const std::vector<VDJSource>& sources = VDJSources();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].Name == source) return static_cast<int>(i);
    }
    return -1;
}

std::u16string SourceDirection(std::u16string_view source) {
    const int index = SourceIndex(source);
    return index < 0 ? u"" : VDJSources()[static_cast<std::size_t>(index)].Direction;
}

void ApplyChannelChoice(AudioConfigRow& row, std::u16string_view label) {
    for (const ChannelChoice& choice : ChannelChoices()) {
        if (choice.Label != label) continue;
        row.MonoChannel = choice.Mono;
        row.LeftChannel = choice.Left;
        row.RightChannel = choice.Right;
        return;
    }
}

std::u16string GetChannelChoiceLabel(const AudioConfigRow& row) {
    for (const ChannelChoice& choice : ChannelChoices()) {
        if (choice.Mono == row.MonoChannel && choice.Left == row.LeftChannel && choice.Right == row.RightChannel) {
            return choice.Label;
        }
    }
    return u"";
}

void PopulateCurrentAudioConfigWithAudioDeviceSettings(std::u16string_view AudioDeviceName,
                                                       std::u16string_view VDJSourceDevice, int device) {
    AudioConfigState& state = AudioState();
    if (state.Current < 0 || state.Current >= static_cast<int>(state.AudioConfigList.size())) return;
    AudioConfigRow& row = state.AudioConfigList[static_cast<std::size_t>(state.Current)];
    const int index = SourceIndex(VDJSourceDevice);
    const std::u16string direction = SourceDirection(VDJSourceDevice);
    row.SortIndex = index < 0 ? static_cast<std::int32_t>(VDJSources().size()) - 1 : index;
    if (row.SortIndex < 0) row.SortIndex = 0;
    const std::vector<DetectedAudioDevice>& devices = VDJAudioDevices();
    auto fits = [&](const DetectedAudioDevice& d) {
        return d.Name == AudioDeviceName && (d.Direction == direction || d.Direction == u"both");
    };
    const DetectedAudioDevice* chosen = nullptr;
    if (device >= 0 && device < static_cast<int>(devices.size()) && fits(devices[static_cast<std::size_t>(device)])) {
        chosen = &devices[static_cast<std::size_t>(device)];
    } else {
        for (const DetectedAudioDevice& d : devices) {
            if (fits(d)) chosen = &d;  // the last that fits
        }
    }
    if (!chosen) return;
    row.Source = VDJSourceDevice;
    row.DeviceName = chosen->Name;
    row.HardwareID = chosen->HardwareID;
    row.DeviceType = chosen->DeviceType;
    row.DetectedDevice = static_cast<int>(chosen - devices.data());
}

}  // namespace audioconfig
