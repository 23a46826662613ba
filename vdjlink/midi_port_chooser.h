// The port chooser: a modal window that lists the MIDI input devices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdjlink {

// The chooser's window and control numbers.
constexpr int kMidiPortWindow = 120;
constexpr int kMidiPortLabel = 121;
constexpr int kMidiPortList = 123;
constexpr int kMidiPortSelect = 125;
constexpr int kMidiPortCancel = 126;

// GetMidiPort's result when its window could not be opened: nobody chose.
constexpr int kMidiPortChooserRefused = -2;

// Shows the names in a list with the first selected and waits for the user
// (GUI thread). Return on the list or on "Select", or a click on "Select",
// accepts the selected entry; Escape, "Cancel" and closing the window give
// -1, a window that cannot be opened kMidiPortChooserRefused. `parent` (a
// platform window handle, 0 for none) owns the window. The result is the
// accepted entry's index, which is its device number.
int GetMidiPort(std::u16string_view title, std::u16string_view label, const std::vector<std::u16string>& names,
                std::intptr_t parent);

}  // namespace vdjlink
