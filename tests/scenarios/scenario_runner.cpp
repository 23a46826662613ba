#ifndef _WIN32
#include "scenario_runner.h"

#include <deque>
#include <map>
#include <mutex>
#include <sstream>

#include "core/speech.h"
#include "core/text.h"
#include "platform/dialogs.h"
#include "platform/host/speech_host.h"

namespace scenarios {
namespace {

std::map<std::string, Directive>& Directives() {
    static std::map<std::string, Directive> table;
    return table;
}

std::map<std::string, Handler>& Handlers() {
    static std::map<std::string, Handler> table;
    return table;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A gap in milliseconds: digits only.
bool ReadMs(const std::string& word, std::int64_t& ms) {
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    ms = std::stoll(word);
    return true;
}

std::string ReadGaps(Scenario& scenario, const std::vector<std::string>& words, bool one) {
    if (words.empty() || (one && words.size() != 1)) return one ? "gap takes one number" : "gaps takes numbers";
    std::vector<std::int64_t> gaps;
    for (const std::string& word : words) {
        std::int64_t ms = 0;
        if (!ReadMs(word, ms)) return "not a number of milliseconds: " + word;
        gaps.push_back(ms);
    }
    scenario.gaps = gaps;
    return "";
}

const bool kBuiltIn = [] {
    RegisterDirective("handler", [](Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.size() != 1) return "handler takes one name";
        if (!FindHandler(words[0])) return "no handler is named " + words[0];
        scenario.handler = words[0];
        return "";
    });
    RegisterDirective("gap", [](Scenario& scenario, const std::vector<std::string>& words) {
        return ReadGaps(scenario, words, true);
    });
    RegisterDirective("gaps", [](Scenario& scenario, const std::vector<std::string>& words) {
        return ReadGaps(scenario, words, false);
    });
    return true;
}();

// The record's lines besides speech, and the boxes' answers.
std::mutex g_lock;
std::vector<ActionLine> g_actions;
std::deque<int> g_boxAnswers;

// The lines a record may hold.
bool IsRecordLine(const std::string& line) {
    for (const char* prefix : {"speak ", "keys ", "box ", "chooser ", "file ", "menus ", "settings"}) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return line == "stop";
}

}  // namespace

void RecordAction(const std::string& line) {
    core::WaitForSpeechIdle();
    const std::size_t calls = platform::host::SpeechEvents().size();
    std::lock_guard<std::mutex> lock(g_lock);
    g_actions.push_back({calls, line});
}

std::vector<ActionLine> TakeActions() {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<ActionLine> actions;
    actions.swap(g_actions);
    return actions;
}

void QueueBoxAnswer(int button) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_boxAnswers.push_back(button);
}

int AnswerBox(std::u16string_view title, std::u16string_view text, unsigned flags) {
    RecordAction("box " + core::ToUtf8(title) + " | " + core::ToUtf8(text));
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_boxAnswers.empty()) return (flags & 0xF) == platform::kBoxYesNo ? platform::kAnswerNo : platform::kAnswerOk;
    const int answer = g_boxAnswers.front();
    g_boxAnswers.pop_front();
    return answer;
}

void ForgetBoxAnswers() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_boxAnswers.clear();
}

bool RegisterDirective(const std::string& name, Directive directive) {
    return Directives().emplace(name, std::move(directive)).second;
}

bool RegisterHandler(const std::string& name, Handler install) {
    return Handlers().emplace(name, std::move(install)).second;
}

Handler FindHandler(const std::string& name) {
    auto found = Handlers().find(name);
    return found == Handlers().end() ? Handler() : found->second;
}

std::vector<Bytes> SplitMessages(const std::string& bytes) {
    std::vector<Bytes> messages;
    Bytes current;
    for (char c : bytes) {
        current.push_back(static_cast<unsigned char>(c));
        if (static_cast<unsigned char>(c) == 0xF7) {
            messages.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) messages.push_back(std::move(current));
    return messages;
}

std::string ParseSpeechFile(const std::string& text, Scenario& scenario) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inRecord = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (IsRecordLine(line)) {
            scenario.expected.push_back(line);
            inRecord = true;
            continue;
        }
        const std::vector<std::string> words = Words(line);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (inRecord) {
            return where + "not a line of the record (speak, stop, keys, box, chooser, file, menus, settings): " + line;
        }
        auto directive = Directives().find(words.front());
        if (directive == Directives().end()) return where + "no directive is named " + words.front();
        const std::string problem = directive->second(scenario, {words.begin() + 1, words.end()});
        if (!problem.empty()) return where + problem;
    }
    return "";
}

std::int64_t GapBefore(const Scenario& scenario, std::size_t index) {
    if (scenario.gaps.empty()) return 0;
    return index < scenario.gaps.size() ? scenario.gaps[index] : scenario.gaps.back();
}

}  // namespace scenarios
#endif
