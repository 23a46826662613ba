// The command table while a build makes it: its commands in order, the first
// position of each name and the id counter. Only the build and the custom
// command import use it; the finished table is published whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vdjlink/command_table.h"
#include "vdjlink/kept_boxes.h"

namespace vdjlink {

struct CommandBuild {
    std::vector<VDJDataEntry> commands;
    std::unordered_map<std::u16string, std::uint32_t> positionByName;
    int lastId = 0x100;  // the id last given out
    // Where the build's message boxes go instead of the screen, when set.
    KeptBoxes* kept = nullptr;

    // Appends the command with the next id as its `SysEx`. False, adding
    // nothing, when every id is given out: the counter then stays past the
    // last id, so every later command is refused too.
    bool Append(VDJDataEntry command);
    // The first command of the name (exact), or nullptr.
    VDJDataEntry* Find(std::u16string_view name);
};

// The box that says no id is left for a new command (kept when `kept` is set).
void ShowMaximumCommandsReached(KeptBoxes* kept);

}  // namespace vdjlink
