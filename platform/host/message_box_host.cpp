// Linux stand-in of the system message box: nothing to show; it answers OK.
#include "platform/message_box.h"

namespace platform {

int SystemMessageBox(std::u16string_view, std::u16string_view, unsigned) { return 1; }

}  // namespace platform
