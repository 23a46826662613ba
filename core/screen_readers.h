// The screen reader channels: NVDA through its controller client library
// "nvdaControllerClient.dll" beside the program, JAWS through its automation
// object. Both run on the speech thread; these calls wait for it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

constexpr std::u16string_view kNvdaClientFileName = u"nvdaControllerClient.dll";

// 1 when NVDA's library beside the program is loaded, bound and reports that
// NVDA runs. When the program carries a copy of the library, a file whose
// content differs from it is replaced while a window title names NVDA; when
// it carries none, only a library already beside the program is used.
int DetectNVDA();

// 1 when JAWS's automation object exists and a top-level window's title
// contains "jaws" in any case.
int DetectJAWS();

// True when JAWS's automation object was created at start.
bool JawsObjectExists();

// The copy of NVDA's library the program carries (empty when the build was
// given none). Tests replace it; an empty optional restores the built-in one.
std::span<const unsigned char> CarriedNvdaClient();
void SetCarriedNvdaClientForTests(std::optional<std::string> bytes);

}  // namespace core
