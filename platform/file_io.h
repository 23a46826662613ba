// Open files, folder listings, copying, renaming and deleting, addressed by
// Windows paths on both sides (the Linux stand-in maps them, see
// platform/host/host_root.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Open files ---------------------------------------------------------

// One open file; any number can be open at once, each its own object. The
// file is closed when the object goes (or by Close()).
class File {
public:
    enum class Mode {
        Read,    // read an existing file from its start
        Create,  // create the file, emptying an existing one; read and write
        Open,    // open for reading and writing, creating it when missing
    };

    File() = default;
    File(std::u16string_view path, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Close();

    // Bytes as they are; text as UTF-8. False when not everything was written.
    bool Write(std::string_view bytes);
    bool WriteText(std::u16string_view text);
    // Flushes the bytes written so far to the disk, so that a power cut
    // leaves them; false when not open or when it fails.
    bool Flush();

    // The next line without its end: a line ends at CR, LF or CR LF. At the
    // end of the file gives what is left (possibly nothing). ReadLine decodes
    // the bytes as UTF-8.
    std::string ReadLineBytes();
    std::u16string ReadLine();
    // True when no byte is left to read.
    bool AtEnd();
    // Reads up to `count` bytes into `buffer` from the current position;
    // the number read (fewer at the end of the file, 0 when not open).
    std::size_t Read(char* buffer, std::size_t count);

    bool SeekToEnd();
    // Moves to the byte `offset` from the start; false when it cannot.
    bool SetPosition(std::int64_t offset);
    std::int64_t Size();

private:
    std::FILE* file_ = nullptr;
};

// ---- Folder listings ----------------------------------------------------

enum class EntryKind { File, Folder };

struct FolderEntry {
    std::u16string name;  // without its folder
    EntryKind kind = EntryKind::File;
    // A folder link: a junction, a symbolic link or a mount point, never a
    // real folder that Windows marks for another reason (a synced folder).
    bool isLink = false;
};

// The entries of one folder that match a pattern ("*" and "?" wildcards,
// matched without regard to case; "*.*" matches every name), one at a time,
// in the file system's order, "." and ".." included where the file system
// lists them. The folder and the pattern are joined with one "\". Several
// listings can be open at once; a listing ends when its object goes or
// End() is called.
class FolderListing {
public:
    FolderListing(std::u16string_view folder, std::u16string_view pattern);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // False when the folder cannot be read (missing, access denied). A
    // pattern that matches nothing is a started, empty listing.
    bool Started() const;
    // The next entry; false at the end.
    bool Next(FolderEntry& entry);
    void End();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Every file and folder below `folder`, depth first in listing order, each
// name given as its path relative to `folder` ("sub\file.txt"); "." and ".."
// left out. Folder links are listed but not entered, so a link back into the
// tree cannot loop.
std::vector<FolderEntry> ListFolderTree(std::u16string_view folder);

// True when `name` matches the wildcard pattern as a folder listing matches.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);

// ---- Copy, rename, delete -----------------------------------------------

// Copies a file, replacing an existing target; false when it cannot.
bool CopyFileTo(std::u16string_view from, std::u16string_view to);

// Renames or moves a file or folder; fails when the target exists.
bool RenamePath(std::u16string_view from, std::u16string_view to);

// Deletes a file after resetting its attributes to normal, so read-only,
// hidden and system files go too. False when it is not deleted.
bool DeleteFileForced(std::u16string_view path);

// Deletes a folder that holds nothing; false when it is not deleted (missing,
// not empty, in use).
bool DeleteEmptyFolder(std::u16string_view folder);

// Joins a folder and a name with one "\" (none added when the folder ends
// with "\" or "/", or is empty).
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

}  // namespace platform
