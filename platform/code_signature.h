// Code signatures of program files, and files held unchanged while they are
// checked and run.
//
// A downloaded installer or program is held first (HoldFile): from then on
// nobody can write, delete or rename it until the hold ends, so the file whose
// signature was checked is the file that runs. Its signature is checked
// through the hold (CheckCodeSignature), and the hold is kept until the
// program has started, or ended, from that very file.
//
// The Windows side asks the system's trust verification (WinVerifyTrust,
// Authenticode): the signature must be valid, the file unchanged since it
// was signed, and the signer's certificate chain must end at a trusted root;
// revocation is not checked. The Linux stand-in answers from scripted
// signatures (platform/host/code_signature_host.h) and is never part of a
// Windows build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An existing file opened for reading with writing, deleting and renaming it
// refused to everyone else while the object lives (others may still read it
// and start it).
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool IsHeld() const { return handle_ != kNone; }
    const std::u16string& Path() const { return path_; }
    std::intptr_t Handle() const { return handle_; }
    // Ends the hold (as the object's end does).
    void Release();

private:
    friend HeldFile HoldFile(std::u16string_view path);
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    std::u16string path_;
};

// Holds the file; not held when it is missing, a folder, or already open for
// writing elsewhere.
HeldFile HoldFile(std::u16string_view path);

struct CodeSignature {
    // A valid signature over the file as it is, by a signer whose chain ends
    // at a trusted root.
    bool trusted = false;
    // When trusted: the signer certificate's subject as X.500 text
    // ("C=GB, O=Example Ltd, CN=Example Ltd") and its simple display name,
    // the common name ("Example Ltd").
    std::u16string signerSubject;
    std::u16string signerName;
};

// Checks the held file's code signature; untrusted for a file not held.
CodeSignature CheckCodeSignature(const HeldFile& file);

}  // namespace platform
