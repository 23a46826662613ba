// Linux stand-in for code signatures: scripted by content; holds are a list
// of held files that the stand-in's file functions consult.
#include "platform/host/code_signature_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <mutex>
#include <vector>

#include "platform/host/host_root.h"

namespace platform {
namespace {

struct Signatures {
    std::mutex lock;
    std::map<std::string, CodeSignature, std::less<>> byContent;
    std::vector<std::u16string> checked;
    std::multiset<std::filesystem::path> held;
};

Signatures& S() {
    static Signatures s;
    return s;
}

std::filesystem::path Normal(const std::filesystem::path& mapped) { return mapped.lexically_normal(); }

std::string ReadWhole(int fd) {
    std::string bytes;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    return bytes;
}

}  // namespace

void HeldFile::Release() {
    if (handle_ == kNone) return;
    ::close(static_cast<int>(handle_));
    handle_ = kNone;
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    auto it = s.held.find(Normal(host::MapPath(path_)));
    if (it != s.held.end()) s.held.erase(it);
}

HeldFile HoldFile(std::u16string_view path) {
    HeldFile held;
    if (path.empty()) return held;
    const std::filesystem::path mapped = host::MapPath(path);
    const int fd = ::open(mapped.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return held;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return held;
    }
    held.handle_ = fd;
    held.path_ = std::u16string(path);
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.held.insert(Normal(mapped));
    return held;
}

CodeSignature CheckCodeSignature(const HeldFile& file) {
    if (!file.IsHeld()) return {};
    const std::string bytes = ReadWhole(static_cast<int>(file.Handle()));
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.checked.push_back(file.Path());
    auto it = s.byContent.find(bytes);
    if (it == s.byContent.end() || !it->second.trusted) return {};
    return it->second;
}

namespace host {

void ScriptSignedContent(std::string_view bytes, const CodeSignature& signature) {
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.byContent[std::string(bytes)] = signature;
}

void ResetScriptedSignatures() {
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.byContent.clear();
    s.checked.clear();
}

std::vector<std::u16string> CheckedSignatures() {
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.checked;
}

bool IsHeldAgainstChange(const std::filesystem::path& mapped) {
    Signatures& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.held.count(Normal(mapped)) > 0;
}

}  // namespace host
}  // namespace platform
