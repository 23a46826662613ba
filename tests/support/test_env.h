// What the test suites share: a private folder tree per test with the known
// folders pointing into it, and the manual clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// Gives the test a fresh, empty folder tree and points the known folders into
// it (Documents, AppData, Downloads, Temp, the program folder and the two
// Program Files folders, which are created empty; the profile folder with its
// Music folder; the current folder is the program folder). On Linux
// the Windows paths are "C:\Users\tester\..." below a private host root; on
// Windows they lie in the fresh folder itself. The fresh folder
// ("vdjvlt-test-...") is made in the folder that the environment variable
// VDJVLT_TEST_TEMP names, where the ctest run's entries have one each, else
// in the system's temporary folder. Everything is removed again when the
// object goes: a process that ends without running its destructors leaves
// it, unless its parent made it a ChildFolders below.
class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    // The Windows path that stands for the user's profile folder.
    const std::u16string& Profile() const { return profile_; }
    std::u16string Documents() const;
    std::u16string Program() const;
    // The test tree's "Program Files" and "Program Files (x86)"; the program
    // folder lies in the first.
    std::u16string ProgramFiles() const;
    std::u16string ProgramFilesX86() const;
    // The real path on this machine of a Windows path.
    std::filesystem::path Native(std::u16string_view windowsPath) const;

    // Writes a file (creating its folders) and reads one back; for fixtures.
    void Write(std::u16string_view windowsPath, std::string_view bytes) const;
    std::string Read(std::u16string_view windowsPath) const;

private:
    std::filesystem::path native_;
    std::u16string profile_;
};

// Makes the test folders of this test's child processes inside a folder of
// this process, removed with everything in it when the object goes, however
// the children ended: a death test's child that ends the program (exit() runs
// no destructor of a local object), crashes or is ended. While the object
// lives, VDJVLT_TEST_TEMP names that folder, and a child inherits it. A
// death test's child that runs the test again from its start (Google Test's
// "threadsafe" style, and every death test on Windows) keeps the folder that
// its parent's object made.
class ChildFolders {
public:
    ChildFolders();
    ~ChildFolders();
    ChildFolders(const ChildFolders&) = delete;
    ChildFolders& operator=(const ChildFolders&) = delete;

private:
    std::filesystem::path native_;  // empty in a death test's child
    std::string previous_;          // VDJVLT_TEST_TEMP before, "" when not set
};

// Copies a file to `to`, replacing a file there. (mingw's standard library
// refuses overwrite_existing for two files on one drive, taking them for one
// file: its file status on Windows carries no file number.)
void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Sets an environment variable of this process, which the processes it starts
// inherit; an empty value removes it.
void SetEnvironment(const char* name, const std::string& value);

// Switches the program's clock to manual mode for the life of the object.
class ManualClock {
public:
    explicit ManualClock(std::int64_t startMs = 1'000'000);
    ~ManualClock();
    void Advance(std::int64_t ms);
    std::int64_t Now() const;
};

}  // namespace testsupport
