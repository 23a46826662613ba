// The machine identifier that the update check sends and the installation
// report shows: the serial number of drive C:'s volume, or, when the drive
// gives none, a random identifier made once and kept in "mid.dat".
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Who asks for the identifier. A file that cannot be written is reported in
// a box only to the user's own request (the GUI thread); the update check
// runs on a thread of its own and must show nothing.
enum class MachineIdCaller { User, UpdateCheck };

// The computer's identifier; never empty. `folder` is VirtualDJ's documents
// folder without a trailing separator, or "" when it was not found (the
// program folder stands in for it then).
//
// The drive serial counts when it is readable and not 0. Otherwise the
// identifier is the first line of "mid.dat" in `folder` or, when that holds
// none, of the copy in the program folder; a copy missing in one place is
// restored from the other, and the program folder's copy is hidden. A file
// counts as holding an identifier from 6 bytes on and as missing below 5.
// Without a stored identifier of 5 characters or more, 10 characters are
// drawn from the system's secure random source (each a fair choice between a
// decimal digit and one of the letters A to F) and written to both places.
// When the file cannot be written, the new identifier is still used for the
// rest of the run, and a user's request shows LangError + " 13" with
// LangVDJDocsWriteError once per run.
//
// Calls on any thread are served one at a time.
std::u16string MachineID(std::u16string_view folder, MachineIdCaller caller = MachineIdCaller::User);

// The volume serial number of a drive's root as upper-case hexadecimal
// without leading zeros; "0" when the volume information cannot be read. The
// drive may be given as "C", "C:" or "C:\".
std::u16string GetDriveSerial(std::u16string_view drive);

// The name of the user's profile folder (its last component), or "Unknown"
// when there is none.
std::u16string GetProfileUserName();

// Forgets the identifier kept after a failed write and the box already
// shown (tests).
void ResetMachineIdState();

}  // namespace shell
