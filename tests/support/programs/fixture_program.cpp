// A small program that the tests start, sign and download in place of real
// installers and programs. What it does is told by its arguments:
//   --record FILE   writes its working folder, then each argument, one a line
//   --until FILE    runs until FILE exists (two minutes at most, so that a
//                   test that failed before making it leaves nothing behind)
//   --exit N        ends with exit code N (default 0)
// Started with no arguments at all (as the updater starts the program it
// restores), it appends its own name, as started, to
// "fixture-program-starts.txt" in its working folder.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc == 1) {
        std::ofstream out("fixture-program-starts.txt", std::ios::binary | std::ios::app);
        out << argv[0] << '\n';
        return 0;
    }
    int exitCode = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--record") {
            std::ofstream out(value, std::ios::binary | std::ios::trunc);
            out << std::filesystem::current_path().string() << '\n';
            for (int k = 1; k < argc; ++k) out << argv[k] << '\n';
        } else if (option == "--until") {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!std::filesystem::exists(value) && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else if (option == "--exit") {
            exitCode = std::atoi(value.c_str());
        }
    }
    return exitCode;
}
