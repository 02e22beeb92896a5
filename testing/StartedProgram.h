#pragma once
// A program or a piece of work that a test runs in a child, its output into a pipe, and waits
// for within a deadline; the reads, writes, waits and pseudo-terminals that such a test does.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace torwick::testing {

using Clock = std::chrono::steady_clock;

// What is left of the time until `deadline`, as poll's timeout: 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline);

// Writes all of `bytes`, again after an interrupted call; false on an error (errno says which).
bool WriteAll(int fd, std::string_view bytes);

// Appends what one read gives, again after an interrupted call; false at end of file or on an error.
bool ReadSome(int fd, std::string& into);

// The wait status of `child` once it has ended; nothing when it has not by the deadline, and then
// it is killed and reaped. Nothing at once for no child (an id below 1).
std::optional<int> WaitUntil(pid_t child, Clock::time_point deadline);

// A fresh pseudo-terminal for as long as this lives: the master end, which the test reads and
// types into, and the name of the terminal end for whoever opens it.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Empty when a pseudo-terminal could be had; else why not.
    const std::string& Failure() const { return failure_; }
    int Master() const { return master_; }
    const std::string& TerminalName() const { return terminalName_; }
    // The master end, from now on the caller's to close.
    int Release();

private:
    int master_ = -1;
    std::string terminalName_;
    std::string failure_;
};

// The exit code of a child whose set-up before the program failed.
constexpr int ChildSetUpFailed = 126;

struct ProgramStart {
    const char* path = nullptr;
    const char* name = nullptr;            // its argv[0]
    std::vector<std::string> arguments{};  // the arguments after it
    char** environment = nullptr;          // as ChildEnvironment::Get() gives it
    int stream = 1;                        // the descriptor that goes into the pipe
    // The pipe's reader is gone before the program writes: each write meets a broken pipe.
    bool readerGone = false;
    // Runs in the child before the program: async-signal-safe calls only. False fails the set-up.
    std::function<bool()> setUp{};
    std::chrono::milliseconds deadline{60'000};
};

struct ProgramEnd {
    std::string failure;            // why the program could not be started; empty when it was
    std::string written;            // what it wrote into the pipe
    std::optional<int> waitStatus;  // nothing: killed at the deadline
};

ProgramEnd RunToItsEnd(const ProgramStart& start);

// Runs `work` in a child process and gives back the text it returns, so that a call that
// waits for ever fails the test instead of hanging it, and what the child changes (its
// identity, say) stays there. Nothing: the child did not end normally within the deadline.
std::optional<std::string> ReportFromChild(
    const std::function<std::string()>& work, std::chrono::milliseconds deadline);

// What a piece of work run in a child told, and whether it left the child holding more or fewer
// descriptors than before it.
struct ChildReport {
    std::string told;
    bool descriptorLeft = false;
};

// As ReportFromChild; `setUp` runs there first, and the descriptors are counted after it and
// again once `work` has returned.
std::optional<ChildReport> ReportFromChildCountingDescriptors(const std::function<std::string()>& work,
    std::chrono::milliseconds deadline, const std::function<void()>& setUp = {});

// The same work, started at once, for a test that acts while it runs (holds a lock it waits
// for, reads what it writes). A child still running when this goes is killed.
class ChildAtWork {
public:
    explicit ChildAtWork(const std::function<std::string()>& work);
    ~ChildAtWork();
    ChildAtWork(const ChildAtWork&) = delete;
    ChildAtWork& operator=(const ChildAtWork&) = delete;

    pid_t Pid() const { return child_; }  // -1: no child could be started
    bool Ended();                         // without waiting
    // As ReportFromChild; a child that has not ended by the deadline is killed.
    std::optional<std::string> Report(std::chrono::milliseconds deadline);

private:
    pid_t child_ = -1;
    int pipe_ = -1;  // the report's end
    bool reaped_ = false;
    std::optional<int> status_;  // nothing: killed at the deadline
};

}  // namespace torwick::testing
