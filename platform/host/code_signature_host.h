// Linux stand-in: how tests script code signatures, and the holds that the
// stand-in's file functions respect.
//
// A file is signed when its exact bytes were scripted as signed: a download
// that arrives changed, cut short or padded is unsigned, as its signature
// would no longer match on Windows. Every other file is unsigned.
//
// While a file is held (platform::HoldFile) the stand-in's own file functions
// refuse to write, replace, rename or delete it, as Windows refuses others.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_signature.h"

namespace platform::host {

// Files with exactly these bytes carry this signature (trusted or not).
void ScriptSignedContent(std::string_view bytes, const CodeSignature& signature);
// Forgets every scripted signature and the record of checked files.
void ResetScriptedSignatures();
// The Windows paths whose signatures were checked, in order.
std::vector<std::u16string> CheckedSignatures();

// True while the file at this Linux path (as host::MapPath gives it) is held.
bool IsHeldAgainstChange(const std::filesystem::path& mapped);

}  // namespace platform::host
