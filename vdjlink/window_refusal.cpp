#include "vdjlink/window_refusal.h"

#include <string>

#include "core/diagnostics.h"
#include "core/speech.h"
#include "localization/named_texts.h"
#include "platform/clock.h"

namespace vdjlink {

void ReportRefusedWindow(std::u16string_view what) {
    core::DebugLog(true, u"    Error. Could not open " + std::u16string(what) + u"; the program ends.");
    core::Speak(localization::LangErrorOpeningWindow(), 1, u"");
    // The pause of the exit sequence's own spoken warning: the closing words
    // that may follow must not cut this text short.
    platform::SleepMs(5000);
}

}  // namespace vdjlink
