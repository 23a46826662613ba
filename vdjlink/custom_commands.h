// Custom command files: text files whose command lines add commands to the
// command table or change commands already in it. The program's own file
// "AccessibilityScripts.xml" in its data folder comes first, then every
// "*.xml" file of VirtualDJ's "CustomMappers" folder.
//
// A file is read line by line as UTF-8 and is not parsed as XML: a command
// line is a line that starts with "<corvalen " (any case), and each of its
// attributes is taken by its exact name, up to the next double quote, as
// written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdjlink {

struct CommandBuild;

// One line of a custom command file as read: whether it is a command line,
// and the values of its nine attributes ("" for a missing one).
struct CustomCommandLine {
    bool isCommandLine = false;
    std::u16string Command{};       // the command's name, "@" + word + "@"
    std::u16string Script{};        // the VirtualDJ script
    std::u16string Speech{};        // the speech template
    std::u16string AnnounceMode{};  // a word of the announcement table
    std::u16string Type{};          // a word of the type table, or ""
    std::u16string Length{};        // characters to reserve when Type is ""
    std::u16string Linked{};
    std::u16string Delay{};
    std::u16string Default{};
};

// Reads one line, without its line end.
CustomCommandLine ReadCustomCommandLine(std::u16string_view line);

// What a command line sets and what is wrong with it. `errors` holds every
// error of the line as its message box lists them ("" for a good line).
struct CustomCommandVerdict {
    std::u16string errors;
    std::u16string DataType;      // the type's DataType_ value, "" for none
    std::u16string TotalChars;    // from the type, or from the length
    // The rule of the announce word; an unknown word as written (a command
    // that exists takes it so).
    std::u16string AutoAnnounce;
};

// Checks a command line for a new command or for one the table already holds
// (`existing`), which need not give a script, a template or a rule.
CustomCommandVerdict CheckCustomCommandLine(const CustomCommandLine& line, bool existing);

// Makes sure that "AccessibilityScripts.xml" exists in the program's folder
// "Corvalen" below VirtualDJ's documents folder: a missing file, or one under
// 2 bytes, is written anew with the program's default commands. Returns the
// file's path.
std::u16string EnsureDefaultCustomCommandFile(std::u16string_view vdjDocs);

// The "*.xml" files of VirtualDJ's "CustomMappers" folder, in the order of
// their names without regard to case, so every machine reads them alike.
std::vector<std::u16string> CustomMapperCommandFiles(std::u16string_view vdjDocs);

// Reads one custom command file into the table being built. A file that
// cannot be read is passed over; a bad line shows one message box with all
// its errors and the next line follows; when no id is left for a new command
// a message box says so and the rest of the file is not read. The boxes go
// to the build's kept boxes when it has them.
void ImportCustomCommands(CommandBuild& build, std::u16string_view file);

}  // namespace vdjlink
