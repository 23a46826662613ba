#include "core/program_identity.h"

#include <mutex>

#include "core/text.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace core {
namespace {
std::mutex g_lookupLock;
std::function<std::u16string()> g_docsLookup;
}  // namespace

ProgramIdentity& Identity() {
    static ProgramIdentity identity;
    return identity;
}

std::u16string ProgramFolder() {
    std::u16string folder = platform::GetKnownFolder(platform::KnownFolder::Program);
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    return folder;
}

void SetupProgramIdentity() {
    ProgramIdentity& identity = Identity();
    identity.CurrentBuild = static_cast<std::int32_t>(TextToNumber(std::u16string(CurrentAppVersion) + u"1"));
    identity.IsPortable = Contains(ProgramFolder(), u"Portable");
}

std::u16string GetVDJDocsPath() {
    std::function<std::u16string()> lookup;
    {
        std::lock_guard<std::mutex> lock(g_lookupLock);
        lookup = g_docsLookup;
    }
    return lookup ? lookup() : std::u16string();
}

void SetVDJDocsPathLookup(std::function<std::u16string()> lookup) {
    std::lock_guard<std::mutex> lock(g_lookupLock);
    g_docsLookup = std::move(lookup);
}

std::u16string GetVDJAppFolder() {
    const std::u16string docs = GetVDJDocsPath();
    if (docs.empty()) return u"";
    const std::u16string folder = docs + u"\\Corvalen";
    if (platform::FileSize(folder) != -2) platform::CreateFolder(folder);
    if (platform::FileSize(folder) != -2) return u"";
    return folder + u"\\";
}

}  // namespace core
