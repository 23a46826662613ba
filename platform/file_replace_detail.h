// What each side of the file layer gives the portable half of the file
// replacement (platform/file_replace.h).
#pragma once

#include <string_view>

namespace platform::file_replace_detail {

// A file left beside `file` by a replacement (a kept previous file, or new
// content under the temporary name) whose removal failed while `file` stood:
// RemoveLeftoversOfThisRun tries it again as the program ends.
void NoteLeftover(std::u16string_view file, std::u16string_view leftover);

}  // namespace platform::file_replace_detail
