// The updater's install of a new program beside the old one.
#ifndef _WIN32

#include <filesystem>
#include <string>

#include "core/text.h"
#include "fault_bench.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/host_root.h"
#include "platform/host/process_start_host.h"
#include "support/https_fixture.h"
#include "updater/updater.h"

namespace faults {
namespace {

namespace host = platform::host;

constexpr std::u16string_view kPublisher = u"C=GB, O=Corvalen Test, CN=Corvalen Test Publisher";

std::string ProgramBytes(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

const std::string kInstalled = ProgramBytes(40000, 'o');
const std::string kPublished = ProgramBytes(50000, 'n');

// The address of the published program; empty without the local server.
std::string& Site() {
    static std::string site;
    return site;
}

std::vector<Writer> UpdaterWriters() {
    return {
        {.name = "updater install",
         .prepare =
             [](Bench& b) {
                 const testsupport::HttpsServer* server = testsupport::HttpsServer::Find();
                 if (!server) GTEST_SKIP() << "no local HTTPS server: run the tests through ctest";
                 Site() = server->PublishSite({{"vdjvlt.pc64", kPublished}});
                 b.Write(b.Folders().Program() + u"\\VDJvlt.exe", kInstalled);
             },
         .start =
             [](Bench&) {
                 // A new process: the updater's named mutex of an earlier run is gone.
                 std::error_code ec;
                 std::filesystem::remove_all(host::Root() / "mutexes", ec);
                 host::ResetProcessStarts();
                 host::ResetScriptedSignatures();
                 for (const std::string* bytes : {&kInstalled, &kPublished}) {
                     host::ScriptSignedContent(*bytes, {true, std::u16string(kPublisher), u"Test"});
                 }
             },
         .run =
             [](Bench&) {
                 const testsupport::TrustTestRoot trust(*testsupport::HttpsServer::Find());
                 updater::UpdaterMain({core::FromUtf8(Site()) + u"/", u"VDJvlt.exe", u"vdjvlt.pc64",
                                       core::NumberToText(static_cast<std::int64_t>(kPublished.size())), u"EN", u"no",
                                       u"prompt"});
                 return true;
             },
         .report = {.byResult = false,
                    .failure = {Literal(u"could not open output file")},
                    .success = Literal(u"You have been updated")},
         // The downloaded program waits beside the old one under this name.
         .temporaryEndings = {".new"}},
    };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Updater, Bench, testing::ValuesIn(UpdaterWriters()), RowName);

}  // namespace faults

#endif
