/*
 * Calls each listed subsystem's RegisterServices once, in a fixed sequence from vdjlink to
 * broadcast, so one call fills the registrations of every subsystem named here.
 */
#include "wiring/services.h"

#include "announce/services.h"
#include "audioconfig/services.h"
#include "broadcast/services.h"
#include "content/services.h"
#include "sampler/services.h"
#include "screenreading/services.h"
#include "shell/services.h"
#include "vdjlink/services.h"
#include "vdjsettings/services.h"

namespace wiring {

void RegisterAllServices() {
    // Order matters here: a subsystem moved above one it calls could run its registration before
    // those seams are filled.
    vdjlink::RegisterServices();
    announce::RegisterServices();
    shell::RegisterServices();
    vdjsettings::RegisterServices();
    screenreading::RegisterServices();
    content::RegisterServices();
    sampler::RegisterServices();
    audioconfig::RegisterServices();
    broadcast::RegisterServices();
}

}  // namespace wiring
