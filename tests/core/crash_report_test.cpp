/*
 * Tests the crash report and the error handler that stores it, shows a box and ends the process.
 * Pure tests compare CrashReport's text and CrashMessage's table against fixed records. A death
 * test checks the order of clean-up, storing, box and end. The last test starts this same program
 * again as a child that really crashes in one of five ways, with environment variables naming the
 * kind, the Documents folder and the box file. It then reads back what the child left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/crash_report.h"
#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/line_cipher.h"
#include "core/program_end.h"
#include "core/text.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "support/sanitizers.h"
#include "support/test_env.h"
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

using namespace core;

// A 64-bit access violation with a source position, so the report gets a Section Block and a
// Module line; reused by the death test to match the stored text.
platform::CrashRecord AccessViolation() {
    platform::CrashRecord c;
    c.code = platform::kAccessViolation;
    c.codeAddress = 5368713216;
    c.targetAddress = 0;
    c.hasSourcePosition = true;
    c.sourceLine = 412;
    c.sourceFile = "C:\\build\\core\\settings_store.cpp";
    c.registers = {1, 0, -1, 4096, 2, 3, 4, 140737488347136};
    return c;
}

const platform::LocalDateTime kTime{2026, 3, 4, 21, 7, 9};

// The file name loses its folders and its .cpp becomes .asm, and the error code is 0xC0000005 read
// as a signed 32-bit number.
TEST(CrashReport, AccessViolationWithSourcePosition) {
    EXPECT_EQ(CrashReport(AccessViolation(), kTime),
              u"A program error was detected:\r"
              u"Time: 04/03/26 21:07:09\r\n"
              u"\r"
              u"Error Message:   Invalid memory access\r"
              u"Error Code:      -1073741819\r"
              u"Code Address:    5368713216\r"
              u"Target Address:  0\r"
              u"Section Block: 412 - \r"
              u"Module: settings_store.asm\r"
              u"\r"
              u"Assembler Register content:\r"
              u"RAX = 1\r"
              u"RBX = 0\r"
              u"RCX = -1\r"
              u"RDX = 4096\r"
              u"RBP = 2\r"
              u"RSI = 3\r"
              u"RDI = 4\r"
              u"RSP = 140737488347136\r"
              u"Display of registers R8-R15 skipped.\r");
}

TEST(CrashReport, OtherCodesAndBuilds) {
    platform::CrashRecord divide;
    divide.code = platform::kIntDivideByZero;
    divide.codeAddress = 77;
    divide.sourceFile = "ignored.cpp";  // no position: the file is not named
    // Without a source position the report writes "Section Block Not Available." and no Module
    // line, and with no target address set, no Target Address line.
    const std::u16string d = CrashReport(divide, kTime);
    EXPECT_TRUE(Contains(d, u"\rError Message:   Division by zero \rError Code:      -1073741676\r"));
    EXPECT_TRUE(Contains(d, u"\rCode Address:    77\rSection Block Not Available.\r\r"));
    EXPECT_FALSE(Contains(d, u"Target Address"));
    EXPECT_FALSE(Contains(d, u"Module:"));

    platform::CrashRecord unknown;
    unknown.code = 0xE06D7363;  // a C++ exception nothing caught
    // An unknown code still gets its signed 32-bit value printed, here -529697949.
    EXPECT_TRUE(Contains(CrashReport(unknown, kTime), u"Error Message:   Unknown error code\rError Code:      -529697949\r"));

    // The 32-bit updater: E registers as signed 32-bit values, no R8-R15 line.
    platform::CrashRecord x86 = divide;
    x86.registers32 = true;
    // 0xFFFFFFFF prints as -1 and 0x7FFFFFFF as 2147483647, because with registers32 each value is
    // read as a signed 32-bit number.
    x86.registers = {-1, 0xFFFFFFFF, 5, 0, 0, 0, 0, 0x7FFFFFFF};
    const std::u16string r = CrashReport(x86, kTime);
    EXPECT_TRUE(Contains(r, u"\rAssembler Register content:\rEAX = -1\rEBX = -1\rECX = 5\r"));
    EXPECT_TRUE(r.ends_with(u"ESP = 2147483647\r"));
    EXPECT_FALSE(Contains(r, u"RAX") || Contains(r, u"R8-R15"));
}

TEST(CrashReport, MessageTable) {
    const struct {
        std::uint32_t code;
        const char16_t* message;
    } cases[] = {
        {0xC0000005, u"Invalid memory access"},
        {0xC000008C, u"Array bounds exceeded"},
        {0x80000003, u"Debugger breakpoint reached"},
        {0x80000002, u"Misaligned data access"},
        {0xC000008D, u"Denormal floating-point operand"},
        {0xC000008E, u"Division by zero (floating-point)"},
        {0xC000008F, u"Inexact floating-point result"},
        {0xC0000090, u"Invalid floating-point operation"},
        {0xC0000091, u"Floating-point overflow (exponent to great)"},
        {0xC0000092, u"Floating-point stack overflow or underflow"},
        {0xC0000093, u"Floating-point underflow (exponent too small)"},
        {0xC000001D, u"Illegal instruction"},
        {0xC0000006, u"Memory page error"},
        {0xC0000094, u"Division by zero "},
        {0xC0000095, u"Integer overflow"},
        {0xC0000026, u"Exception handler returned unknown value"},
        {0xC0000025, u"Exception handler tried to continue after non-continuable exception"},
        {0xC0000096, u"Privileged instruction"},
        {0x80000004, u"Single step trap"},
        {0xC00000FD, u"Stack overflow"},
        {0, u"Unknown error code"},
        {0xC0000004, u"Unknown error code"},
    };
    // Any code missing from the table, including 0 and 0xC0000004, falls back to "Unknown error
    // code".
    for (const auto& c : cases) EXPECT_EQ(CrashMessage(c.code), c.message) << std::hex << c.code;
}

#ifndef _WIN32
// Clean-up first, then the stored report, then the box, then the end of the
// process with the exception's code. (The forked child of the death test
// shares this test's folders; the Windows side is the real crash below.)
TEST(ErrorHandlerDeathTest, CleansUpStoresShowsAndEndsTheProcessAtOnce) {
    // The fast style forks without re-running the program, so the child keeps the lambdas and
    // folders set up inside EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "fast");
    testsupport::TestFolders folders;
    const std::filesystem::path steps = folders.Native(folders.Documents()) / "steps.txt";
    // Each step appends its name and a blank to steps.txt, so the parent can read back the order
    // from the child after it has ended.
    auto step = [&steps](const std::string& name) {
        std::ofstream(steps, std::ios::app) << name << ' ';
    };
    EXPECT_EXIT(
        {
            InitDiagnostics();
            ApplyStoredDebugSwitch(0);
            platform::SetLocalTimeForTests(kTime);
            SetCrashCleanUp([&] { step(FileExists(CrashLogPath()) ? "cleanup-late" : "cleanup"); });
            platform::SetMessageBoxStandIn([&](std::u16string_view title, std::u16string_view text, unsigned type) {
                // By the time the box is shown the crash log must already exist; "box-early" would
                // mark a box shown before the report was stored.
                step(FileExists(CrashLogPath()) ? "box" : "box-early");
                step(ToUtf8(title) + "|" + std::to_string(type) + "|" +
                     (text == CrashReport(AccessViolation(), kTime) ? "report" : "other"));
                // A return of 1 stands for the user closing the box, letting the handler go on to
                // end the process.
                return 1;
            });
            SetEndProgramHandler([&] { step("end-routine"); });
            std::atexit([] { std::ofstream("atexit-ran"); });
            ErrorHandler(AccessViolation());
        },
        testing::ExitedWithCode(0x05), "");  // 0xC0000005's low byte
    std::ifstream in(steps);
    const std::string order((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "end-routine" is absent, so the handler ends the process without calling the registered
    // end-program handler; 16 is the box type the handler passes.
    EXPECT_EQ(order, "cleanup box Serious Error|16|report ");
    // The stored log is the report followed by one CRLF.
    EXPECT_EQ(folders.Read(CrashLogPath()), ToUtf8(CrashReport(AccessViolation(), kTime)) + "\r\n");
}
#endif

// ---- A process that really crashes ----------------------------------------

// The GNU spelling of no_sanitize, which gcc and clang both take (clang
// ignores it in the [[gnu::]] form).
#define VDJ_NO_UNDEFINED_CHECKS __attribute__((no_sanitize("undefined")))

// The volatile store cannot be removed, and without the undefined-behaviour check a null write
// reaches the hardware as a real fault instead of a sanitizer report.
[[gnu::noinline, gnu::no_sanitize_address]] VDJ_NO_UNDEFINED_CHECKS void WriteThrough(volatile int* p) {
    *p = 1;
}

// The volatile operands force the division to happen at run time, so dividing by zero traps
// instead of being folded by the compiler.
[[gnu::noinline]] VDJ_NO_UNDEFINED_CHECKS int Divide(int a, int b) {
    volatile int dividend = a;
    volatile int divisor = b;
    volatile int quotient = dividend / divisor;
    return quotient;
}

// Volatile so the compiler cannot prove the recursion ends and must really build each frame.
volatile int g_depthLimit = 1 << 30;

// Each level holds a 512-byte frame, and adding frame[0] after the call keeps it from becoming a
// loop, so the stack overflows long before the limit.
[[gnu::noinline, gnu::no_sanitize_address]] int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= g_depthLimit) return 0;
    return Recurse(depth + 1) + frame[0];
}

// The section that the crashing child's traced procedure marks.
constexpr int kChildSectionLine = __LINE__;

// A fault on a thread that is in no traced procedure: a fresh thread.
void DivideOutsideEveryTrace() {
    // The new thread has entered no ProcedureTrace, so its report has no section block.
    std::thread([] { Divide(1, 0); }).join();
}

// Runs only when the crash test below starts this test program again.
TEST(CrashChild, DISABLED_Run) {
    const char* kind = std::getenv("VDJVLT_CRASH_KIND");
    const char* docs = std::getenv("VDJVLT_CRASH_DOCS");
    // Without these variables the test was not started by the crash test, so it does nothing.
    if (!kind || !docs) GTEST_SKIP();
    const std::u16string documents = FromUtf8(docs);
    // The child's crash log and debug buffer land in the parent's temporary Documents folder,
    // where the parent reads them.
    platform::OverrideKnownFolder(platform::KnownFolder::Documents, documents);
    platform::SetMessageBoxStandIn([](std::u16string_view title, std::u16string_view, unsigned type) {
        // The box writes "title|type" to the file the parent named, so the parent can check that
        // the box was shown and how.
        std::FILE* f = std::fopen((std::string(std::getenv("VDJVLT_CRASH_BOX"))).c_str(), "wb");
        if (f) {
            const std::string line = ToUtf8(title) + "|" + std::to_string(type);
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
        return 1;
    });

    const std::string k = kind;
    InitDiagnostics();
    // Only the updater-thread kind passes false.
    InstallErrorHandler(k != "updater-thread");
    // What ends the process normally must not run after a crash.
    std::atexit([] {
        // The marker file appears only if end routines run; the parent fails the case when it
        // finds it.
        if (const char* box = std::getenv("VDJVLT_CRASH_BOX")) std::ofstream(std::string(box) + ".atexit");
    });
    // Carries kChildSectionLine and this file, which the parent expects as "Section Block" and
    // "Module: crash_report_test.asm".
    const ProcedureTrace trace(false, u"CrashChild", kChildSectionLine, __FILE__);
    if (k == "normal-null") {
        ApplyStoredDebugSwitch(0);
        { const ProcedureTrace inner(false, u"Returned"); }  // its mark goes with it
        WriteThrough(nullptr);
    } else if (k == "early-divide") {
        DivideOutsideEveryTrace();
    } else if (k == "diagnostics") {
        ApplyStoredDebugSwitch(1);
        DebugLog(true, u"    before the crash");
        WriteThrough(reinterpret_cast<int*>(16));
    } else if (k == "stack-overflow") {
        ApplyStoredDebugSwitch(0);
        Recurse(1);
    } else if (k == "updater-thread") {
        std::thread worker([] {
            const ProcedureTrace inWorker(false, u"Worker");
            WriteThrough(reinterpret_cast<int*>(8));
        });
        worker.join();
    }
    // Reached only when nothing crashed; the process then ends normally and its end routines run.
    FAIL() << "no crash";
}

// One child run: the kind passed to the child, three pieces the report must contain, whether the
// report was stored enciphered in the debug buffer, and whether it names the traced procedure.
struct CrashCase {
    const char* kind;
    const char16_t* expected[3];
    bool enciphered;
    bool inTracedProcedure;  // the report names the child's traced procedure
};

// Each kind of crash in a child process: the report names the traced
// procedure the thread was in, and the process ends at once with a non-zero
// code, running none of its end routines.
TEST(CrashProcess, LeavesTheReportAndEndsAtOnceWithAFailure) {
#ifdef VDJ_THREAD_SANITIZER
    // ThreadSanitizer would catch the child's fault before the program's own handler, so no report
    // would be written.
    GTEST_SKIP() << "ThreadSanitizer takes the fatal signals for itself";
#endif
    const CrashCase cases[] = {
        {"normal-null", {u"Error Message:   Invalid memory access\r", u"Error Code:      -1073741819\r",
                         u"Target Address:  0\r"}, false, true},
        {"early-divide", {u"Error Message:   Division by zero \r", u"Error Code:      -1073741676\r",
                          u"Section Block Not Available.\r"}, false, false},
        {"diagnostics", {u"    before the crash\r\nA program error was detected:\r", u"Target Address:  16\r",
                         u"Error Message:   Invalid memory access\r"}, true, true},
        {"stack-overflow", {u"Error Message:   Stack overflow\r", u"Error Code:      -1073741571\r",
                            u"\rCode Address:    "}, false, true},
        {"updater-thread", {u"Error Message:   Invalid memory access\r", u"Target Address:  8\r",
                            u"Section Block Not Available.\r"}, false, false},
    };
    // The exact section text only a crash inside CrashChild's trace produces.
    const std::u16string section = u"Section Block: " + NumberToText(std::int64_t{kChildSectionLine}) +
                                   u" - \rModule: crash_report_test.asm\r";
    // The path this program was started with, made absolute for the shell command.
    const std::filesystem::path self = std::filesystem::absolute(::testing::internal::GetArgvs()[0]);
    for (const CrashCase& c : cases) {
        // Fresh folders for each case, so one child's files cannot satisfy the next case's checks.
        testsupport::TestFolders folders;
        const std::u16string docs = folders.Documents();
        const std::filesystem::path box = folders.Native(docs) / "box.txt";
        // What the child said, kept for a failure to show.
        const std::filesystem::path said = folders.Native(docs) / "child.txt";
        testsupport::SetEnvironment("VDJVLT_CRASH_KIND", c.kind);
        testsupport::SetEnvironment("VDJVLT_CRASH_DOCS", ToUtf8(docs));
        testsupport::SetEnvironment("VDJVLT_CRASH_BOX", box.string());
#ifndef _WIN32
        // The child is told the host root behind this test's Windows-style paths, so its Documents
        // path resolves to the same place.
        testsupport::SetEnvironment("VDJVLT_HOST_ROOT", folders.Native(u"C:\\").parent_path().string());
        // AddressSanitizer must let the program's own SIGSEGV handler run, and leak checking is
        // off because the process ends abruptly.
        testsupport::SetEnvironment("ASAN_OPTIONS", "allow_user_segv_handler=1:detect_leaks=0");
        const std::string command = "'" + self.string() +
                                    "' --gtest_also_run_disabled_tests --gtest_filter=CrashChild.DISABLED_Run"
                                    " >'" + said.string() + "' 2>&1";
#else
        // cmd.exe strips the first and last quote of the whole line, so the command is wrapped in
        // one more pair to keep the inner quotes intact.
        const std::string command = "\"\"" + self.string() +
                                    "\" --gtest_also_run_disabled_tests --gtest_filter=CrashChild.DISABLED_Run"
                                    " >\"" + said.string() + "\" 2>&1\"";
#endif
        const int status = std::system(command.c_str());
        std::ifstream saidIn(said);
        const std::string childSaid((std::istreambuf_iterator<char>(saidIn)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(std::string(c.kind) + ": the child ended with status " + std::to_string(status) + " and said:\n" +
                     childSaid);
#ifndef _WIN32
        // The child must exit by itself with a non-zero code rather than die of a signal, since
        // the error handler ends the process.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.kind << ": status " << status;
#else
        EXPECT_NE(status, 0) << c.kind;
#endif
        EXPECT_FALSE(std::filesystem::exists(box.string() + ".atexit")) << c.kind << ": end routines ran";

        std::u16string report;
        if (c.enciphered) {
            // In a diagnostics run the report goes only to the debug buffer, never to the crash
            // log.
            EXPECT_FALSE(FileExists(CrashLogPath())) << c.kind;
            const std::string stored = folders.Read(DebugBufferPath());
            ASSERT_FALSE(stored.empty()) << c.kind;
            // The first CRLF-ended line of the .dbs file is the first enciphered record; decoding
            // it gives the logged lines followed by the report.
            report = DecodeLine(FromWtf8(stored.substr(0, stored.find("\r\n"))), LogPassword());
        } else {
            EXPECT_FALSE(FileExists(DebugBufferPath())) << c.kind;
            // In the other runs the crash log holds the report in plain UTF-8, ending with the
            // 64-bit register line and a CRLF.
            report = FromUtf8(folders.Read(CrashLogPath()));
            EXPECT_TRUE(report.starts_with(u"A program error was detected:\rTime: ")) << c.kind;
            EXPECT_TRUE(report.ends_with(u"Display of registers R8-R15 skipped.\r\r\n")) << c.kind;
        }
        for (const char16_t* part : c.expected) EXPECT_TRUE(Contains(report, part)) << c.kind << ": " << ToUtf8(report);
        EXPECT_EQ(Contains(report, section), c.inTracedProcedure) << c.kind << ": " << ToUtf8(report);
        std::ifstream in(box);
        std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Every kind must show the box, titled "Serious Error" with type 16.
        EXPECT_EQ(shown, "Serious Error|16") << c.kind;
    }
    // Blanks the variables the child read, so this process's environment no longer describes a
    // crash.
    for (const char* name : {"VDJVLT_CRASH_KIND", "VDJVLT_CRASH_DOCS", "VDJVLT_CRASH_BOX"}) testsupport::SetEnvironment(name, "");
}

}  // namespace
