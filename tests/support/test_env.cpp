#include "support/test_env.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "core/text.h"
#include "platform/clock.h"
#include "platform/folders.h"
#ifndef _WIN32
#include "platform/host/host_root.h"
#endif

namespace testsupport {
namespace {

std::filesystem::path FreshFolder() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::ostringstream name;
    name << "vdjvlt-test-" << rd() << '-' << counter++;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TestFolders::TestFolders() : native_(FreshFolder()) {
#ifdef _WIN32
    const std::wstring base = native_.wstring();
    profile_ = std::u16string(base.begin(), base.end()) + u"\\Users\\tester";
#else
    platform::host::SetRoot(native_);
    profile_ = u"C:\\Users\\tester";
    platform::host::SetProgramFilePath(u"C:\\Program Files\\Corvalen VDJ Vellisto\\VDJvlt.exe");
#endif
    const std::u16string program = Program();
    const struct {
        platform::KnownFolder id;
        std::u16string path;
    } folders[] = {
        {platform::KnownFolder::Documents, profile_ + u"\\Documents"},
        {platform::KnownFolder::AppData, profile_ + u"\\AppData\\Roaming"},
        {platform::KnownFolder::Downloads, profile_ + u"\\Downloads"},
        {platform::KnownFolder::Temp, profile_ + u"\\AppData\\Local\\Temp"},
        {platform::KnownFolder::Program, program},
        {platform::KnownFolder::ProgramFiles, ProgramFiles()},
        {platform::KnownFolder::ProgramFilesX86, ProgramFilesX86()},
        {platform::KnownFolder::Profile, profile_},
        {platform::KnownFolder::Current, program},
        {platform::KnownFolder::Music, profile_ + u"\\Music"},
    };
    for (const auto& f : folders) {
        std::filesystem::create_directories(Native(f.path));
        platform::OverrideKnownFolder(f.id, f.path);
    }
}

TestFolders::~TestFolders() {
    for (auto id : {platform::KnownFolder::Documents, platform::KnownFolder::AppData,
                    platform::KnownFolder::Downloads, platform::KnownFolder::Temp,
                    platform::KnownFolder::Program, platform::KnownFolder::ProgramFiles,
                    platform::KnownFolder::ProgramFilesX86, platform::KnownFolder::Profile,
                    platform::KnownFolder::Current, platform::KnownFolder::Music}) {
        platform::OverrideKnownFolder(id, u"");
    }
    std::error_code ec;
    std::filesystem::remove_all(native_, ec);
}

std::u16string TestFolders::Documents() const { return profile_ + u"\\Documents"; }

std::u16string TestFolders::Program() const { return ProgramFiles() + u"\\Corvalen VDJ Vellisto"; }

std::u16string TestFolders::ProgramFiles() const {
#ifdef _WIN32
    // The profile is "<tree>\Users\tester": Program Files lies beside Users.
    return profile_.substr(0, profile_.size() - 13) + u"\\Program Files";
#else
    return u"C:\\Program Files";
#endif
}

std::u16string TestFolders::ProgramFilesX86() const { return ProgramFiles() + u" (x86)"; }

std::filesystem::path TestFolders::Native(std::u16string_view windowsPath) const {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(windowsPath.begin(), windowsPath.end()));
#else
    return platform::host::MapPath(windowsPath);
#endif
}

void TestFolders::Write(std::u16string_view windowsPath, std::string_view bytes) const {
    const std::filesystem::path path = Native(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestFolders::Read(std::u16string_view windowsPath) const {
    std::ifstream in(Native(windowsPath), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ManualClock::ManualClock(std::int64_t startMs) { platform::SetManualClock(true, startMs); }
ManualClock::~ManualClock() { platform::SetManualClock(false); }
void ManualClock::Advance(std::int64_t ms) { platform::AdvanceClockMs(ms); }
std::int64_t ManualClock::Now() const { return platform::NowMs(); }

}  // namespace testsupport
