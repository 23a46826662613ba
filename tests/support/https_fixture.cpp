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

std::filesystem::path FixtureFolder() {
    const char* value = std::getenv("VDJ_TEST_HTTPS_DIR");
    if (!value || !*value) return {};
    std::string dir(value);
#ifdef _WIN32
    // ctest hands the Windows programs under Wine the Linux path: it lies on
    // Wine's drive Z.
    if (dir.starts_with('/')) {
        for (char& c : dir) {
            if (c == '/') c = '\\';
        }
        dir = "Z:" + dir;
    }
#endif
    return std::filesystem::path(dir);
}

int ReadPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    int port = 0;
    in >> port;
    return port;
}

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
    static const HttpsServer* found = [] () -> const HttpsServer* {
        auto* server = new HttpsServer;
        server->dir_ = FixtureFolder();
        if (server->dir_.empty()) return nullptr;
        server->httpsPort_ = ReadPort(server->dir_ / "https-port");
        server->httpPort_ = ReadPort(server->dir_ / "http-port");
        if (server->httpsPort_ <= 0 || server->httpPort_ <= 0) return nullptr;
        return server;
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
    name << "published-" << random() << '-' << counter++;
    const std::filesystem::path target = dir_ / "files" / name.str();
    std::string partName = ".";  // the server serves no name that begins with a dot
    partName += name.str();
    const std::filesystem::path part = dir_ / "files" / partName;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::rename(part, target);
    std::string path = "/files/";
    path += name.str();
    path += query;
    return Url(path);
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
