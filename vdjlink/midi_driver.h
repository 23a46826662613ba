// The virtual MIDI cable drivers, loopMIDI and LoopBe1: installing one, and
// starting the client program that a driver's ports need.
#pragma once

#include <string_view>

namespace vdjlink {

// Downloads the installer of "LoopMidi" or "LoopBe1", checks its signature,
// runs it and waits for it (GUI thread). After a successful installation the
// program ends (loopMIDI, whose port the user must first create) or restarts
// (LoopBe1). Otherwise it returns, having told the user what went wrong.
void InstallMidiDriver(std::u16string_view driver);

// When `portName` is a loopMIDI or LoopBe1 port and the driver's client
// program is not running, starts it, and warns when it cannot be found or
// does not come up.
void CheckVirtualMidiClient(std::u16string_view portName);

}  // namespace vdjlink
