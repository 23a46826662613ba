// Fuzz target: one line of a custom command file, as the command table's
// import reads it: whether it is a command line, its attribute values, and
// the verdict on it as a new command and as one that exists. A line that
// passes as a new command must give device and mapper lines that VirtualDJ
// can read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/text_extraction.h"
#include "vdjlink/command_table.h"
#include "vdjlink/custom_commands.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::u16string_view kRules[] = {u"WarningNotifications", u"AutoBPM", u"AutoIncrease", u"AutoDecrease",
                                          u"AutoOn", u"AutoOff", u"AutoVolume", u"AutoParam", u"AutoFilterParam",
                                          u"AutoCrossfade", u"AutoLoops", u"AutoEq", u"AutoChange"};

bool IsRule(std::u16string_view rule) {
    for (const std::u16string_view known : kRules)
        if (rule == known) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = core::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::u16string_view line = std::u16string_view(text).substr(0, text.find_first_of(u"\r\n"));
    const vdjlink::CustomCommandLine read = vdjlink::ReadCustomCommandLine(line);
    if (!read.isCommandLine) {
        Check(read.Command.empty() && read.Script.empty() && read.Speech.empty());
        return 0;
    }
    Check(core::ToLower(core::Trim(core::Trim(line, u" "), u"\t")).starts_with(u"<corvalen "));
    for (const std::u16string* value : {&read.Command, &read.Script, &read.Speech, &read.AnnounceMode, &read.Type,
                                        &read.Length, &read.Linked, &read.Delay, &read.Default})
        Check(value->find(u'"') == std::u16string::npos);

    const vdjlink::CustomCommandVerdict asNew = vdjlink::CheckCustomCommandLine(read, false);
    const vdjlink::CustomCommandVerdict asExisting = vdjlink::CheckCustomCommandLine(read, true);
    // What an existing command may leave out cannot make it worse than a new one.
    Check(asExisting.errors.size() <= asNew.errors.size());
    Check(asNew.DataType == asExisting.DataType && asNew.TotalChars == asExisting.TotalChars);
    if (!asNew.errors.empty()) return 0;

    Check(read.Command.size() >= 4 && core::IsAlphaNumeric(std::u16string_view(read.Command).substr(1, read.Command.size() - 2)));
    Check(read.Script.size() >= 5 && core::Contains(read.Speech, u"@@"));
    Check(IsRule(asNew.AutoAnnounce));
    Check(!asNew.TotalChars.empty());
    const vdjlink::VDJDataEntry command{.ShowTextCommand = read.Command,
                                        .SysEx = vdjlink::SysExForCommandId(vdjlink::kLastCommandId),
                                        .TotalChars = asNew.TotalChars,
                                        .VDJScript = read.Script};
    // Six quoted attributes in the device line, two in the mapper line.
    Check(core::CountOf(vdjlink::DeviceLine(command), u"\"") == 12);
    Check(core::CountOf(vdjlink::MapperLine(command), u"\"") == 4);
    return 0;
}
