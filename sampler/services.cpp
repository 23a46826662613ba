#include "sampler/services.h"

#include "sampler/quick_select.h"
#include "shell/shell_seams.h"

namespace sampler {

void RegisterServices() { shell::seams::LoadQuickSelectSamplerBankTable.Fill(&LoadQuickSelectSamplerBankTable); }

}  // namespace sampler
