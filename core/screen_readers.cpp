#include "core/screen_readers.h"

#include <mutex>

#include "core/speech_thread.h"
#include "core/text.h"
#include "embedded/NvdaClient.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/screen_readers.h"

namespace core {
namespace {

// The channel objects; touched on the speech thread only. Never destroyed
// with the program's static objects: the speech thread releases them itself
// before it closes COM.
struct ScreenReaders {
    platform::NvdaClientRef nvda;
    platform::JawsRef jaws;
};
ScreenReaders& Readers() {
    static ScreenReaders* readers = new ScreenReaders;
    return *readers;
}

std::mutex g_carriedLock;
std::optional<std::string> g_carriedOverride;

std::u16string NvdaClientPath() {
    const std::u16string folder = platform::GetKnownFolder(platform::KnownFolder::Program);
    if (folder.empty()) return u"";
    return folder + u"\\" + std::u16string(kNvdaClientFileName);
}

bool HoldsCarriedCopy(std::u16string_view path, std::span<const unsigned char> carried) {
    if (platform::FileSize(path) != static_cast<std::int64_t>(carried.size())) return false;
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes || bytes->size() != carried.size()) return false;
    return std::equal(carried.begin(), carried.end(), bytes->begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

}  // namespace

ScreenReaderWindows LookForScreenReaderWindows() {
    // Every top-level window, visible or hidden, of any program; the walk
    // ends once both names are found.
    ScreenReaderWindows found;
    for (std::intptr_t window : platform::TopLevelWindows()) {
        const std::u16string title = ToLower(platform::WindowTitle(window));
        found.nvda = found.nvda || Contains(title, u"nvda");
        found.jaws = found.jaws || Contains(title, u"jaws");
        if (found.nvda && found.jaws) break;
    }
    return found;
}

std::span<const unsigned char> CarriedNvdaClient() {
    std::lock_guard<std::mutex> lock(g_carriedLock);
    if (g_carriedOverride) {
        return {reinterpret_cast<const unsigned char*>(g_carriedOverride->data()), g_carriedOverride->size()};
    }
    const auto& names = embedded::NvdaClientNames();
    if (names.empty()) return {};
    return embedded::NvdaClient(names.front());
}

void SetCarriedNvdaClientForTests(std::optional<std::string> bytes) {
    std::lock_guard<std::mutex> lock(g_carriedLock);
    g_carriedOverride = std::move(bytes);
}

int DetectNvdaOnSpeechThread(bool nvdaWindow) {
    const std::u16string path = NvdaClientPath();
    if (path.empty()) return 0;
    const std::span<const unsigned char> carried = CarriedNvdaClient();
    if (!carried.empty()) {
        // The copy beside the program must be exactly the one the program
        // carries; another file is replaced, but only while NVDA is about.
        if (!HoldsCarriedCopy(path, carried)) {
            if (!nvdaWindow) return 0;
            platform::WriteFileBytes(
                path, std::string_view(reinterpret_cast<const char*>(carried.data()), carried.size()));
            if (!HoldsCarriedCopy(path, carried)) return 0;
        }
    } else if (platform::FileSize(path) <= 0) {
        // Without a copy of its own the program uses only a library that was
        // put beside it.
        return 0;
    }
    // A new load replaces the earlier one; a failed load leaves nothing bound,
    // so no call can reach a library that is gone.
    Readers().nvda = platform::LoadNvdaClient(path);
    if (!Readers().nvda) return 0;
    return platform::NvdaTestIfRunning(*Readers().nvda) == 0 ? 1 : 0;
}

int DetectJawsOnSpeechThread(bool jawsWindow) {
    // JAWS can speak for the program only through its automation object.
    return Readers().jaws && jawsWindow ? 1 : 0;
}

void CreateJawsObjectOnSpeechThread() { Readers().jaws = platform::CreateJawsObject(); }

bool NvdaSayOnSpeechThread(std::u16string_view text, bool braille) {
    if (!Readers().nvda) return false;
    platform::NvdaSpeakText(*Readers().nvda, text);
    if (braille) platform::NvdaBrailleMessage(*Readers().nvda, text);
    return true;
}

bool NvdaStopOnSpeechThread() {
    if (!Readers().nvda) return false;
    platform::NvdaCancelSpeech(*Readers().nvda);
    return true;
}

bool JawsSayOnSpeechThread(std::u16string_view text, bool flush) {
    if (!Readers().jaws) return false;
    platform::JawsSayString(*Readers().jaws, text, flush);
    return true;
}

void ReleaseScreenReadersOnSpeechThread() {
    Readers().nvda.reset();
    Readers().jaws.reset();
}

int DetectNVDA() {
    const bool window = LookForScreenReaderWindows().nvda;
    return speechthread::Call<int>([window] { return DetectNvdaOnSpeechThread(window); }, 0);
}

int DetectJAWS() {
    const bool window = LookForScreenReaderWindows().jaws;
    return speechthread::Call<int>([window] { return DetectJawsOnSpeechThread(window); }, 0);
}

bool JawsObjectExists() {
    return speechthread::Call<bool>([] { return static_cast<bool>(Readers().jaws); }, false);
}

}  // namespace core
