#include "support/https_fixture.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/http_client.h"
#include "core/text.h"

namespace testsupport {
namespace {

// An unset or empty variable yields an empty path, which Find takes to mean there is no server.
std::filesystem::path FixtureFolder() {
    const char* value = std::getenv("VDJ_TEST_HTTPS_DIR");
    if (!value || !*value) return {};
    std::string dir(value);
#ifdef _WIN32
    // ctest hands the Windows programs under Wine the Linux path: it lies on
    // Wine's drive Z.
    if (dir.starts_with('/')) {
        // For example "/tmp/fixture" becomes "Z:\tmp\fixture".
        for (char& c : dir) {
            if (c == '/') c = '\\';
        }
        dir = "Z:" + dir;
    }
#endif
    return std::filesystem::path(dir);
}

// A missing or unreadable file leaves the port at 0, which Find rejects because it needs both
// ports above zero.
int ReadPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    int port = 0;
    in >> port;
    return port;
}

// On Windows each wide character is widened to char16_t one by one; elsewhere the narrow path is
// converted from UTF-8.
std::u16string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring wide = path.wstring();
    return std::u16string(wide.begin(), wide.end());
#else
    return core::FromUtf8(path.string());
#endif
}

}  // namespace

const HttpsServer* HttpsServer::Find() {
    // The lambda runs once, and its result is kept for every later call, nullptr included, so a
    // server that starts after the first Find is never seen; the object is never freed.
    static const HttpsServer* found = [] () -> const HttpsServer* {
        HttpsServer server;
        server.dir_ = FixtureFolder();
        if (server.dir_.empty()) return nullptr;
        server.httpsPort_ = ReadPort(server.dir_ / "https-port");
        server.httpPort_ = ReadPort(server.dir_ / "http-port");
        if (server.httpsPort_ <= 0 || server.httpPort_ <= 0) return nullptr;
        return new HttpsServer(std::move(server));
    }();
    return found;
}

std::string HttpsServer::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(httpsPort_) + std::string(path);
}

std::string HttpsServer::PlainUrl(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + std::string(path);
}

std::string HttpsServer::Publish(std::string_view bytes, std::string_view query) const {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    std::ostringstream name;
    // A random number plus a per-process counter keeps names apart both across the test programs
    // sharing the server and across calls within one program.
    name << "published-" << random() << '-' << counter++;
    const std::filesystem::path target = dir_ / "files" / name.str();
    std::string partName = ".";  // the server serves no name that begins with a dot
    partName += name.str();
    const std::filesystem::path part = dir_ / "files" / partName;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The rename makes the finished file appear under its served name in one step.
    std::filesystem::rename(part, target);
    std::string path = "/files/";
    path += name.str();
    path += query;
    return Url(path);
}

void HttpsServer::OpenHold(std::string_view gate, int hold) const {
    std::string name(gate);
    name += '-';
    name += std::to_string(hold);
    // The temporary stream creates an empty file "<gate>-<hold>", for example "download-4711-2",
    // and closes it at the end of the statement; the file's existence is the signal.
    std::ofstream(dir_ / "holds" / name, std::ios::binary | std::ios::trunc);
}

std::string HttpsServer::NewGate(std::string_view what) {
    return std::string(what) + "-" + std::to_string(std::random_device()());
}

std::string HttpsServer::PublishSite(const std::vector<SiteFile>& files) const {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    std::ostringstream name;
    name << "site-" << random() << '-' << counter++;
    // Built aside under a name the server never serves, then moved in whole.
    const std::filesystem::path sites = dir_ / "sites";
    std::string partName = ".";  // the server serves no name that begins with a dot
    partName += name.str();
    const std::filesystem::path part = sites / partName;
    for (const SiteFile& file : files) {
        const std::filesystem::path target = part / file.path;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc)
            .write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (!file.options.empty()) {
            std::filesystem::path options = target;
            options += ".options";
            std::ofstream(options, std::ios::binary | std::ios::trunc) << file.options;
        }
    }
    // Ensures the folder exists even when files is empty, so the rename below always has something
    // to move.
    std::filesystem::create_directories(part);
    std::filesystem::rename(part, sites / name.str());
    return Url("/sites/" + name.str());
}

std::vector<std::string> HttpsServer::SiteRequests(std::string_view siteUrl) const {
    // Takes the last path segment, the site's name, and reads "<name>.requests" beside the site
    // folder; a missing file gives an empty list.
    const std::string_view site = siteUrl.substr(siteUrl.rfind('/') + 1);
    std::ifstream in(dir_ / "sites" / (std::string(site) + ".requests"), std::ios::binary);
    std::vector<std::string> requests;
    for (std::string line; std::getline(in, line);) requests.push_back(line);
    return requests;
}

std::filesystem::path HttpsServer::File(std::string_view name) const { return dir_ / std::string(name); }

std::u16string HttpsServer::CaFile() const { return PathText(dir_ / "ca.pem"); }

std::u16string HttpsServer::UntrustedCaFile() const { return PathText(dir_ / "untrusted-ca.pem"); }

bool HttpsServer::HasSignedPrograms() const { return std::filesystem::exists(dir_ / "files" / "signed.exe"); }

TrustTestRoot::TrustTestRoot(const HttpsServer& server, int stallSeconds)
    : TrustTestRoot(server.CaFile(), stallSeconds) {}

TrustTestRoot::TrustTestRoot(std::u16string caFile, int stallSeconds) {
    core::SetHttpTestHooks({std::move(caFile), stallSeconds});
}

TrustTestRoot::~TrustTestRoot() { core::SetHttpTestHooks({}); }

}  // namespace testsupport
