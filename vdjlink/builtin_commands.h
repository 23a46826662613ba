// The built-in commands: the 918 VirtualDJ values that the program always
// watches, read from the program's data in table order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdjlink {

// One record of the built-in table. Its ten texts come in this column order;
// the tenth is not used and is not kept.
struct BuiltInCommandRecord {
    std::u16string ShowTextCommand;
    std::u16string DataType;
    std::u16string AutoAnnounce;
    std::u16string SpeakTextString;
    std::u16string LinkedData;
    std::u16string TotalChars;
    std::u16string VDJScript;
    std::u16string DefaultValue;
    std::u16string DelaySpec;

    friend bool operator==(const BuiltInCommandRecord&, const BuiltInCommandRecord&) = default;
};

// The built-in table, read once from the embedded data
// (resources/vdjlink/builtin_commands.txt) and kept for the whole run.
const std::vector<BuiltInCommandRecord>& BuiltInCommandData();

// Reads a built-in table: one record a line, ten TAB-separated texts, notes
// starting with "#", the line "*** effect families ***" where the records of
// the effect units and deck slots go, and "***end***" as the end. Reading
// stops at the end marker.
std::vector<BuiltInCommandRecord> ReadBuiltInCommandData(std::string_view text);

// The 788 records of the effect units (mic, sampler, aux, master) and of the
// six effect slots of each of the four decks, in table order.
std::vector<BuiltInCommandRecord> EffectFamilyRecords();

}  // namespace vdjlink
