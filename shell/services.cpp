#include "shell/services.h"

#include "announce/services.h"
#include "shell/menu_enabling.h"
#include "shell/update_download.h"

namespace shell {

void RegisterServices() {
    announce::SetDisableMenusAndControls(&DisableMenusAndControls);
    announce::SetEnableMenusAndControls(&EnableMenusAndControls);
    RegisterUpdateServices();
}

}  // namespace shell
