#pragma once

// Runs the built program as a child process, through a pseudo-terminal or through pipes,
// with a deadline on every wait: a failing test ends, it never hangs.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sigcalc::testing_support {

using namespace std::chrono_literals;

inline constexpr auto Deadline = 10s;

// The program on the slave side of a fresh pseudo-terminal, which is its controlling
// terminal and its standard input, output and error (or output to `standardOutputFile`).
class TerminalSession {
public:
    explicit TerminalSession(const std::string& standardOutputFile = "");
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The terminal's settings as the program finds them before it starts.
    const termios& SettingsBefore() const { return settingsBefore; }
    termios CurrentSettings() const;

    // Waits until the program has switched the terminal out of line mode.
    bool WaitForRawMode() const;

    void Type(std::string_view keys) const;

    // Everything the terminal has shown since the last call, once `expected` is among it
    // (or the deadline passed: then what came so far).
    std::string ReadUntil(std::string_view expected);
    // Everything shown within `quiet` of the last byte.
    std::string ReadFor(std::chrono::milliseconds quiet);

    void Signal(int signalNumber) const;
    // The wait status, or nothing if the program has not ended by the deadline.
    std::optional<int> WaitForExit();

private:
    int master = -1;
    int slave = -1;
    pid_t child = -1;
    termios settingsBefore{};
    std::string unread;
};

struct PipeRunResult {
    std::string standardOutput;
    std::string standardError;
    std::optional<int> waitStatus;  // nothing: killed at the deadline
};

enum class ErrorStream { OwnPipe, SameAsOutput };

// The program without a controlling terminal, `input` as its standard input through a pipe.
PipeRunResult RunThroughPipes(std::string_view input, ErrorStream errorStream = ErrorStream::OwnPipe);

bool SameSettings(const termios& first, const termios& second);

}  // namespace sigcalc::testing_support
