// TEMPORARY until the language file format lands: the line check.
#pragma once
#include <string_view>
#include "core/text.h"
namespace localization {
inline bool IsRejectedLine(std::u16string_view line) {
    const std::size_t at = line.find(u" = ");
    return at != std::u16string_view::npos && at > 0 && core::CountOf(line, u"\"") != 2;
}
}  // namespace localization
