// The two screen readers that can speak for the program: NVDA through its
// controller client library, JAWS through its automation object.
//
// Like the speech engine, the library and the automation object belong to the
// program's speech thread, which has COM open (platform/speech_engine.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// NVDA's controller client library, loaded from a full path with its four
// entry points bound; unloaded when the last reference goes.
struct NvdaClientLibrary;
using NvdaClientRef = std::shared_ptr<NvdaClientLibrary>;

// Null when the library cannot be loaded or lacks one of the entry points
// nvdaController_testIfRunning, _speakText, _brailleMessage, _cancelSpeech.
NvdaClientRef LoadNvdaClient(std::u16string_view fullPath);

// The library's calls; each gives its status, 0 for success. For
// NvdaTestIfRunning 0 means that NVDA runs.
std::int32_t NvdaTestIfRunning(NvdaClientLibrary& library);
std::int32_t NvdaSpeakText(NvdaClientLibrary& library, std::u16string_view text);
std::int32_t NvdaBrailleMessage(NvdaClientLibrary& library, std::u16string_view text);
std::int32_t NvdaCancelSpeech(NvdaClientLibrary& library);

// JAWS's automation object "FreedomSci.JawsApi", released when the last
// reference goes.
struct JawsAutomation;
using JawsRef = std::shared_ptr<JawsAutomation>;

// Null when the class is not registered (JAWS not installed) or cannot be
// created.
JawsRef CreateJawsObject();

// JAWS's SayString(text, flush), called by name with typed arguments: the
// text as a string and the flush flag as a boolean. Flush interrupts the
// current speech. False when the call fails.
bool JawsSayString(JawsAutomation& jaws, std::u16string_view text, bool flush);

}  // namespace platform
