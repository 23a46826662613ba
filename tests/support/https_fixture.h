// The local HTTPS server of the test runs: scripts/https-fixture.sh starts it
// as a ctest fixture on 127.0.0.1 and names its folder in the environment
// variable VDJ_TEST_HTTPS_DIR. Its certificate is signed by a test root made
// for the run; tests hand that root to the HTTP client (TrustTestRoot). See
// scripts/https_test_server.py for the paths and query options it serves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class HttpsServer {
public:
    // The run's server, or nullptr when the test program runs without one
    // (started by hand rather than by ctest).
    static const HttpsServer* Find();

    // "https://127.0.0.1:<port>" + path, e.g. Url("/bytes/100?status=404").
    std::string Url(std::string_view path) const;
    // The same path on the server's plain HTTP port.
    std::string PlainUrl(std::string_view path) const;

    // Puts the bytes where the server serves them, under a name of its own,
    // and returns the file's HTTPS address ("/files/<name>" + `query`).
    std::string Publish(std::string_view bytes, std::string_view query = {}) const;

    // A body published with the query "?hold=<n1>,<n2>,...&gate=<name>" stops
    // after n1, n2, ... bytes until the test opens each hold in turn
    // (OpenHold(name, 1), then 2, ...), so the test decides when each part of
    // the body arrives. A hold not opened within the server's 90 seconds for
    // an answer ends the answer short.
    void OpenHold(std::string_view gate, int hold) const;
    // A gate name of one test's own ("<what>-<random number>"): the server
    // serves every test program of the run at once.
    static std::string NewGate(std::string_view what);

    // A small web site of a test's own: each file is served at the returned
    // address + "/" + its path ("download/check.php"), answered with its
    // options (a query text such as "status=500&truncate=10") whatever the
    // request asks. Every request is recorded (SiteRequests).
    struct SiteFile {
        std::string path;
        std::string bytes;
        std::string options = {};
    };
    // "https://127.0.0.1:<port>/sites/<name>", without a trailing "/".
    std::string PublishSite(const std::vector<SiteFile>& files) const;
    // The requests that reached the site so far, each as its path below the
    // site's address and its query as sent ("/download/check.php?n=a%20b").
    std::vector<std::string> SiteRequests(std::string_view siteUrl) const;

    // A file of the fixture folder, e.g. File("ca.pem") or File("files/signed.exe").
    std::filesystem::path File(std::string_view name) const;
    // The test root's file and that of a root nothing trusts, as the client's
    // test hook takes them (this machine's own path).
    std::u16string CaFile() const;
    std::u16string UntrustedCaFile() const;

    // True when the fixture signed Windows programs (the Windows runs).
    bool HasSignedPrograms() const;

private:
    std::filesystem::path dir_;
    int httpsPort_ = 0;
    int httpPort_ = 0;
};

// Hands the client the test root (or another file) for the life of the object
// and shortens the stall period when asked; the program's own behaviour comes
// back afterwards.
class TrustTestRoot {
public:
    explicit TrustTestRoot(const HttpsServer& server, int stallSeconds = 0);
    TrustTestRoot(std::u16string caFile, int stallSeconds);
    ~TrustTestRoot();
    TrustTestRoot(const TrustTestRoot&) = delete;
    TrustTestRoot& operator=(const TrustTestRoot&) = delete;
};

}  // namespace testsupport

// Skips the test, with the reason, when the run has no local HTTPS server;
// else declares `server` (a const HttpsServer&).
#define VDJ_REQUIRE_HTTPS_SERVER(server)                                                      \
    const ::testsupport::HttpsServer* server##_found = ::testsupport::HttpsServer::Find();    \
    if (!server##_found) GTEST_SKIP() << "no local HTTPS server: run the tests through ctest"; \
    const ::testsupport::HttpsServer& server = *server##_found
