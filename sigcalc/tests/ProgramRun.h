#pragma once
// Runs the built program as a child process, through a pseudo-terminal or through pipes,
// with a deadline on every wait: a failing test ends, it never hangs.

#include "StartedProgram.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

namespace sigcalc::testing_support {

using namespace std::chrono_literals;

// How long a step may take before the test gives up: generous, since a busy machine may hold the
// program back for seconds, and waited for in full only when the step fails.
inline constexpr auto Deadline = 60s;

struct TerminalSetup {
    // Standard output: the terminal, else this file, else closed.
    std::string standardOutputFile{};
    bool standardOutputClosed = false;
    // Standard input and standard error closed instead of the terminal.
    bool standardInputClosed = false;
    bool standardErrorClosed = false;
    // Ignored by whoever starts the program.
    std::vector<int> ignoredSignals{};
    // False: the terminal is only the program's standard streams, no one's controlling terminal.
    bool controlling = true;
    // Input flags the terminal has on before the start, beyond those of a fresh one.
    tcflag_t inputFlagsOn = 0;
    // The terminal type the program is told; nothing: TERM unset.
    std::optional<std::string> term = "xterm";
};

// The program as a job on a fresh pseudo-terminal, as a shell starts one: in a process
// group of its own, in the foreground, with a parent in the same session (so that a stop
// signal stops it). The terminal is its controlling terminal and its standard input,
// output (unless set up otherwise) and error.
class TerminalSession {
public:
    explicit TerminalSession(const TerminalSetup& setup = {});
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The terminal's settings as the program finds them before it starts.
    const termios& SettingsBefore() const { return settingsBefore_; }
    termios CurrentSettings() const;
    void ChangeSettings(const termios& settings) const;

    // Waits until the program has switched the terminal out of line mode.
    bool WaitForRawMode() const;

    void Type(std::string_view keys) const;

    // Everything the terminal has shown since the last call, once `expected` is among it
    // (or the deadline passed: then what came so far).
    std::string ReadUntil(std::string_view expected);
    // Whether `expected` is among what the terminal has shown since the last read, looking
    // for at most `within`; nothing is taken.
    bool Shows(std::string_view expected, std::chrono::milliseconds within);
    // Everything the terminal has shown since the last call, once the program has ended
    // (or the deadline passed: then what came so far).
    std::string ReadToEnd();

    void Signal(int signalNumber) const;
    // The shell takes the foreground back, as for a job sent to the background; true once
    // the program is no longer the terminal's foreground job.
    bool MoveProgramToBackground() const;
    // The wait status once the program has stopped, or nothing by the deadline.
    std::optional<int> WaitForStop();
    // The wait status once the program has ended, or nothing by the deadline; asked again,
    // the same status.
    std::optional<int> WaitForExit();

private:
    std::optional<int> NextStatus();

    torwick::testing::PseudoTerminal terminal_;
    int slave_ = -1;
    int statusReader_ = -1;  // the wait statuses the program's parent reports
    pid_t parent_ = -1;
    pid_t program_ = -1;
    termios settingsBefore_{};
    std::string unread_;
    std::optional<int> exitStatus_;
};

struct PipeRunResult {
    std::string standardOutput;
    std::string standardError;
    std::optional<int> waitStatus;  // nothing: killed at the deadline
};

// Where an output stream of a piped run goes.
enum class Sink {
    OwnPipe,       // a pipe the test reads
    SameAsOutput,  // standard error only: the pipe of standard output
    // A pipe the test reads, left non-blocking on the program's side as by whoever shares it,
    // and read only once the program waits in a poll or has ended: it meets a full output.
    SlowNonBlockingPipe,
    DevFull,     // every write fails with ENOSPC
    BrokenPipe,  // a pipe nobody reads
    Terminal,    // a pseudo-terminal the test reads, not the program's controlling terminal
    Closed,
};

struct PipeSetup {
    std::vector<std::string> arguments{};
    // Standard input from this file instead of the pipe of `input`.
    std::string inputFile{};
    // The input in two writes: the first this many bytes, the rest only once the program
    // has read them all and waits in a read for more. 0: all at once.
    std::size_t firstPiece = 0;
    Sink standardOutput = Sink::OwnPipe;
    Sink standardError = Sink::OwnPipe;
    bool sigpipeIgnored = false;
    // "NAME=value" in the program's environment, in place of any NAME the tests have.
    std::vector<std::string> environment{};
};

// The program without a controlling terminal, `input` as its standard input through a pipe.
PipeRunResult RunThroughPipes(std::string_view input, const PipeSetup& setup = {});

bool SameSettings(const termios& first, const termios& second);

}  // namespace sigcalc::testing_support
