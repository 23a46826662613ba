#include "shell/machine_id.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/crypto.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/volume.h"

namespace shell {
namespace {

constexpr bool kTraceMachineID = true;

std::mutex g_lock;
// A new identifier that could not be stored: it stays the identifier for
// the rest of the run.
std::u16string g_keptIdentifier;
bool g_writeErrorShown = false;

bool HoldsIdentifier(std::u16string_view path) { return platform::FileSize(path) >= 6; }
bool IsMissing(std::u16string_view path) { return platform::FileSize(path) < 5; }

// The first line of the file, or "" when it cannot be opened.
std::u16string FirstLine(std::u16string_view path) {
    platform::File file(path, platform::File::Mode::Read);
    if (!file.IsOpen()) return u"";
    return file.ReadLine();
}

// Puts the bytes of `from` in place of `to`: a hidden target is replaced as
// well as any other. Failures are passed over.
void CopyIdFile(std::u16string_view from, std::u16string_view to) {
    const auto bytes = platform::ReadFileBytes(from);
    if (!bytes || !platform::ReplaceFileContents(to, *bytes)) {
        core::DebugLog(kTraceMachineID, [&] { return u"    Could not copy the ID file to " + std::u16string(to); });
    }
}

// Ten characters, each a fair choice between a decimal digit and one of
// the letters A to F. Random bytes are used without bias: a byte counts
// only below the largest multiple of the range.
std::u16string NewIdentifier() {
    std::array<std::uint8_t, 64> pool{};
    std::size_t used = pool.size();
    const auto draw = [&](unsigned range) -> unsigned {
        const unsigned limit = 256 - 256 % range;
        for (;;) {
            if (used == pool.size()) {
                if (!platform::SecureRandomBytes(pool)) {
                    // The system's source failed (it should not): the
                    // runtime's random device stands in rather than no
                    // identifier at all.
                    std::random_device device;
                    for (auto& byte : pool) byte = static_cast<std::uint8_t>(device());
                }
                used = 0;
            }
            const unsigned byte = pool[used++];
            if (byte < limit) return byte % range;
        }
    };
    std::u16string id;
    while (id.size() < 10) {
        if (draw(2) == 0) {
            id += static_cast<char16_t>(u'0' + draw(10));
        } else {
            id += static_cast<char16_t>(u'A' + draw(6));
        }
    }
    return id;
}

}  // namespace

std::u16string GetDriveSerial(std::u16string_view drive) {
    std::u16string root(drive);
    if (root.size() == 1) root += u":\\";
    if (root.empty() || root.back() != u'\\') root += u'\\';
    const std::uint32_t serial = platform::VolumeSerialNumber(root).value_or(0);
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string hex;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const unsigned digit = (serial >> shift) & 0xF;
        if (digit != 0 || !hex.empty() || shift == 0) hex += digits[digit];
    }
    return hex;
}

std::u16string GetProfileUserName() {
    std::u16string folder = platform::GetKnownFolder(platform::KnownFolder::Profile);
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    const std::size_t separators = core::CountOf(folder, u"\\");
    const std::vector<std::u16string> fields = core::Split(folder, u"\\");
    const std::u16string name = separators >= 1 && separators <= fields.size() ? fields[separators - 1] : u"";
    return name.empty() ? u"Unknown" : name;
}

namespace {

// The identifier from the files, or a new one; runs under the lock. `tell`
// becomes true when the user is to hear that it could not be stored.
std::u16string StoredOrNewIdentifier(std::u16string_view folder, MachineIdCaller caller, bool& tell) {
    const auto reportWriteError = [&] {
        if (caller != MachineIdCaller::User || g_writeErrorShown) return;
        g_writeErrorShown = true;
        tell = true;
    };
    if (!g_keptIdentifier.empty()) {
        reportWriteError();
        return g_keptIdentifier;
    }

    const std::u16string programFolder = core::ProgramFolder();
    std::u16string base = folder.empty() ? programFolder : std::u16string(folder);
    if (base.back() != u'\\') base += u'\\';
    const std::u16string file = base + u"mid.dat";
    const std::u16string programFile = programFolder + u"mid.dat";

    std::u16string id;
    if (HoldsIdentifier(file)) {
        core::DebugLog(kTraceMachineID, u"    ID File Found, Reading Data.");
        id = FirstLine(file);
        if (IsMissing(programFile)) {
            CopyIdFile(file, programFile);
            platform::SetFileHidden(programFile);
        }
    } else if (HoldsIdentifier(programFile)) {
        id = FirstLine(programFile);
        if (IsMissing(file)) {
            CopyIdFile(programFile, file);
            platform::SetFileHidden(programFile);
        }
    }
    if (id.size() >= 5) return id;

    core::DebugLog(kTraceMachineID, u"    Generating New ID");
    id = NewIdentifier();
    core::DebugLog(kTraceMachineID, [&] { return u"    New ID: " + id; });
    core::DebugLog(kTraceMachineID, u"    Saving new ID File.");
    if (!platform::ReplaceFileContents(file, core::ToUtf8(id) + "\r\n")) {
        core::DebugLog(kTraceMachineID, [&] { return u"    Could not write the ID file " + file; });
        g_keptIdentifier = id;
        reportWriteError();
        return id;
    }
    if (file != programFile) CopyIdFile(file, programFile);
    platform::SetFileHidden(programFile);
    return id;
}

}  // namespace

std::u16string MachineID(std::u16string_view folder, MachineIdCaller caller) {
    const std::u16string serial = GetDriveSerial(u"C:");
    if (!serial.empty() && serial != u"0") return serial;
    bool tell = false;
    std::u16string id;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        id = StoredOrNewIdentifier(folder, caller, tell);
    }
    // Shown after the lock is given back: the update check never waits for
    // the user's answer.
    if (tell) platform::ShowMessageBox(localization::LangError() + u" 13", localization::LangVDJDocsWriteError());
    return id;
}

void ResetMachineIdState() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_keptIdentifier.clear();
    g_writeErrorShown = false;
}

}  // namespace shell
