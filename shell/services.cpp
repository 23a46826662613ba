#include "shell/services.h"

#include "announce/engine_state.h"
#include "announce/services.h"
#include "core/gui_thread_work.h"
#include "shell/menu_enabling.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "shell/update_download.h"

namespace shell {

void RegisterServices() {
    announce::SetDisableMenusAndControls(&DisableMenusAndControls);
    // VirtualDJ's exit message arrives on the engine thread, but the
    // enabling reads VirtualDJ's settings.xml (where the sampler folder is),
    // which happens on the GUI thread alone: it waits for the main loop's next
    // turn, and is left out when VirtualDJ has connected again meanwhile.
    announce::SetEnableMenusAndControls([] {
        core::QueueGuiThreadWork([] {
            if (!announce::IsVDJConnected()) EnableMenusAndControls();
        });
    });
    RegisterUpdateServices();
    // The menu items whose whole work lies in a higher subsystem.
    NameMenuSeam(ImportControllerMapItem, u"ImportCustomControllerMap");
    NameMenuSeam(ImportCustomKeymapItem, u"ImportCustomKeymap");
    NameMenuSeam(PadManagerItem, u"PadPagesManagerList");
    NameMenuSeam(EditCustomPadPageItem, u"OpenCustomPadPageEditor");
    NameMenuSeam(VDJOptionsItem, u"OpenSettingsPanel");
    NameMenuSeam(ExportSampleBankItem, u"ExportSampleBank");
    NameMenuSeam(ImportSampleBankItem, u"ImportSampleBank");
    NameMenuSeam(SamplerBankEditorItem, u"OpenSamplerEditor");
    NameMenuSeam(UsePerformanceKeymapItem, u"UsePerformanceKeymap");
    NameMenuSeam(ControllerEditorItem, u"OpenControllerEditor");
}

}  // namespace shell
