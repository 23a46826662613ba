#include "shell/change_log.h"

#include "core/text.h"
#include "embedded/Data.h"

namespace shell {

std::u16string ChangeLogText() { return core::FromUtf8(embedded::DataText("shell/change_log.txt")); }

}  // namespace shell
