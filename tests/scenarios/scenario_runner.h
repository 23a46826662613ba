// The "scripted VirtualDJ": a scenario is a pair of files, "<name>.syx" with
// the messages VirtualDJ sends and "<name>.speech" with directives and the
// speech channel's expected record (see README.md beside this file). The
// runner plays the messages into the program through the MIDI stand-in and
// compares what NVDA was asked to say.
//
// Directives and handlers are tables that other files of this folder fill
// at start, so that a new directive or handler adds a file and edits none:
//     const bool kRegistered = scenarios::RegisterDirective("name", ...);
#pragma once

#ifndef _WIN32

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scenarios {

using Bytes = std::vector<unsigned char>;

struct Scenario {
    std::string name;
    std::vector<Bytes> messages;          // in the order sent
    std::vector<std::int64_t> gaps{5000};  // ms before the 1st, 2nd, ... message; the last repeats
    std::string handler;                  // "" for the engine's
    std::vector<std::string> expected;    // the record: "speak <text>" or "stop"
    // What directives add: run after the standard set-up, before the first
    // message (after the handler is installed), and after the last one.
    std::vector<std::function<void()>> setUp;
    std::vector<std::function<void()>> tearDown;
    // Run after the last message was handled, before the record is read
    // (they may add lines to it).
    std::vector<std::function<void()>> finish;
    // Steps that run after the n-th message has been handled (n from 1),
    // before the gap of the next one; the thread that runs them stands for the
    // program's GUI thread.
    std::map<std::size_t, std::vector<std::function<void()>>> after;
    // Set by the runner while the messages play: plays the next message at
    // once (after its gap) and waits until it has been handled, so that a step
    // can let VirtualDJ send something while the GUI thread is busy (a
    // message played so runs no steps of its own); false when none is left.
    mutable std::function<bool()> playNext;
};

// What the program did besides speaking, as a line of the record ("keys
// <keys>", "box <title> | <text>", "chooser <title> | <start folder>",
// "file <path> <content>"). The line comes after every call that the speech
// channel had been asked for by then. Any thread.
void RecordAction(const std::string& line);
// The lines recorded since the last call, each with the number of speech
// channel calls before it.
struct ActionLine {
    std::size_t afterSpeechCalls = 0;
    std::string line;
};
std::vector<ActionLine> TakeActions();

// The message boxes' answers in order (kAnswerYes, kAnswerNo, ...); a box
// without one answers as its cancel would (OK box: OK; Yes/No: No).
void QueueBoxAnswer(int button);
// Records the box and gives the next answer.
int AnswerBox(std::u16string_view title, std::u16string_view text, unsigned flags);
void ForgetBoxAnswers();

// A directive line's words after its name; gives "" when accepted, else why not.
using Directive = std::function<std::string(Scenario& scenario, const std::vector<std::string>& words)>;
bool RegisterDirective(const std::string& name, Directive directive);

// Installs a message handler (vdjlink::SetMidiMessageHandler and whatever the
// handler needs). "engine" names the announcement engine's, which the runner
// takes when a scenario has no "handler" line.
using Handler = std::function<void()>;
bool RegisterHandler(const std::string& name, Handler install);
// The installer of a handler, or an empty function when none has the name.
Handler FindHandler(const std::string& name);

// The messages of a .syx file: each runs up to and including the next F7;
// bytes after the last F7 form one more message.
std::vector<Bytes> SplitMessages(const std::string& bytes);

// Reads a .speech file into the scenario; gives "" or what is wrong, with
// its line number.
std::string ParseSpeechFile(const std::string& text, Scenario& scenario);

// The gap before message `index` (from 0).
std::int64_t GapBefore(const Scenario& scenario, std::size_t index);

}  // namespace scenarios

#endif
