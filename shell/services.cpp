#include "shell/services.h"

#include "announce/services.h"
#include "shell/menu_enabling.h"

namespace shell {

void RegisterServices() {
    announce::SetDisableMenusAndControls(&DisableMenusAndControls);
    announce::SetEnableMenusAndControls(&EnableMenusAndControls);
}

}  // namespace shell
