#pragma once
// A program or a piece of work that a test runs in a child, its output into a pipe, and waits
// for within a deadline.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace torwick::testing {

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
