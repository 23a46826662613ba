#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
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

constexpr const char* kTestTemp = "VDJVLT_TEST_TEMP";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The folder in which the test folders are made.
std::filesystem::path TestTemp() {
    const std::string named = Environment(kTestTemp);
    if (named.empty()) return std::filesystem::temp_directory_path();
    // Under Wine the ctest run names a Unix folder as "Z:/..."; the program's
    // paths take backslashes.
    return std::filesystem::path(named).make_preferred();
}

std::filesystem::path FreshFolder() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::ostringstream name;
    name << "vdjvlt-test-" << rd() << '-' << counter++;
    std::filesystem::path dir = TestTemp() / name.str();
    std::filesystem::create_directories(dir);
    return dir;
}

// A death test's child that Google Test started anew gets this flag.
bool InDeathTestChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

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

ChildFolders::ChildFolders() {
    if (InDeathTestChild()) return;
    native_ = FreshFolder();
    previous_ = Environment(kTestTemp);
    SetEnvironment(kTestTemp, native_.string());
}

ChildFolders::~ChildFolders() {
    if (native_.empty()) return;
    SetEnvironment(kTestTemp, previous_);
    std::error_code ec;
    std::filesystem::remove_all(native_, ec);
}

void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove(to);
    std::filesystem::copy_file(from, to);
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
#endif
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
