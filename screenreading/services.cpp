// The screen reading's registrations.
#include "screenreading/services.h"

#include <cstdint>

#include "announce/services.h"
#include "screenreading/dialog_watch.h"

namespace screenreading {

void RegisterServices() {
    announce::SetCheckOCRWindow([](std::intptr_t window, std::int32_t clear) { CheckOCRWindow(window, clear != 0); });
}

}  // namespace screenreading
