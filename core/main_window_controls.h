// The numbers of the program's main window and of its controls. The shell
// builds the window; the announcement engine moves the speech rate and
// volume controls when VirtualDJ's keyboard map changes them, and the
// screen reading brings the window back to the front, so the numbers live
// here, below all of them.
#pragma once

namespace core {

constexpr int kMainWindow = 100;

constexpr int kPitchLabel = 101;
constexpr int kPitchTrackBar = 102;
constexpr int kRateLabel = 103;
constexpr int kRateTrackBar = 104;
constexpr int kVolumeLabel = 105;
constexpr int kVolumeTrackBar = 106;
constexpr int kStartVDJButton = 107;
constexpr int kStartVDJ32Button = 108;
constexpr int kVoiceLabel = 110;
constexpr int kVoiceList = 111;
constexpr int kOutputLabel = 112;
constexpr int kOutputList = 113;
constexpr int kInformationText = 114;
constexpr int kMainStatusBar = 115;
constexpr int kMainMenu = 116;

// The font of every label, list and button of the program's windows.
constexpr int kProgramFont = 1;

}  // namespace core
