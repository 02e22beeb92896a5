#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sigcalc::testing_support {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecProgram()
{
    signal(SIGPIPE, SIG_DFL);  // the test process ignores it; the program must not inherit that
    execl(SIGCALC_PROGRAM, "sigcalc", static_cast<char*>(nullptr));
    _exit(127);
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        ASSERT_GT(written, 0) << std::strerror(errno);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Appends what one read gives; false at end of file or on an error.
bool ReadSome(int fd, std::string& into)
{
    char chunk[4096];
    ssize_t count = 0;
    do {
        count = read(fd, chunk, sizeof chunk);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        return false;
    }
    into.append(chunk, static_cast<std::size_t>(count));
    return true;
}

std::optional<int> AwaitChild(pid_t& child, Clock::time_point deadline)
{
    while (child > 0) {
        int status = 0;
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child) {
            child = -1;
            return status;
        }
        if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

void KillChild(pid_t& child)
{
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
}

}  // namespace

bool SameSettings(const termios& first, const termios& second)
{
    return first.c_iflag == second.c_iflag && first.c_oflag == second.c_oflag && first.c_cflag == second.c_cflag &&
        first.c_lflag == second.c_lflag && std::memcmp(first.c_cc, second.c_cc, sizeof first.c_cc) == 0;
}

/* ======================= Through a pseudo-terminal ======================== */

TerminalSession::TerminalSession(const std::string& standardOutputFile)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return;
    }
    const std::string slaveName = ptsname(master);
    // Kept open here to read the settings from outside, before, during and after the run.
    slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0 || tcgetattr(slave, &settingsBefore) != 0) {
        ADD_FAILURE() << "cannot open " << slaveName << ": " << std::strerror(errno);
        return;
    }
    int outputFd = -1;
    if (!standardOutputFile.empty()) {
        outputFd = open(standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (outputFd < 0) {
            ADD_FAILURE() << "cannot create " << standardOutputFile;
            return;
        }
    }
    child = fork();
    if (child == 0) {
        setsid();
        const int terminal = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
        ioctl(terminal, TIOCSCTTY, 0);
        dup2(terminal, STDIN_FILENO);
        dup2(outputFd >= 0 ? outputFd : terminal, STDOUT_FILENO);
        dup2(terminal, STDERR_FILENO);
        if (terminal > STDERR_FILENO) {
            close(terminal);
        }
        ExecProgram();
    }
    if (outputFd >= 0) {
        close(outputFd);
    }
    if (child < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    }
}

TerminalSession::~TerminalSession()
{
    KillChild(child);
    if (slave >= 0) {
        close(slave);
    }
    if (master >= 0) {
        close(master);
    }
}

termios TerminalSession::CurrentSettings() const
{
    termios settings{};
    tcgetattr(slave, &settings);
    return settings;
}

bool TerminalSession::WaitForRawMode() const
{
    const auto deadline = Clock::now() + Deadline;
    while ((CurrentSettings().c_lflag & ICANON) != 0) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void TerminalSession::Type(std::string_view keys) const { WriteAll(master, keys); }

std::string TerminalSession::ReadUntil(std::string_view expected)
{
    const auto deadline = Clock::now() + Deadline;
    for (;;) {
        if (const auto found = unread.find(expected); found != std::string::npos) {
            const std::string shown = unread.substr(0, found + expected.size());
            unread.erase(0, shown.size());
            return shown;
        }
        pollfd input{master, POLLIN, 0};
        if (poll(&input, 1, MillisecondsLeft(deadline)) <= 0 || !ReadSome(master, unread)) {
            return std::exchange(unread, {});
        }
    }
}

std::string TerminalSession::ReadFor(std::chrono::milliseconds quiet)
{
    const auto deadline = Clock::now() + Deadline;
    for (;;) {
        pollfd input{master, POLLIN, 0};
        const int wait = std::min(static_cast<int>(quiet.count()), MillisecondsLeft(deadline));
        if (poll(&input, 1, wait) <= 0 || !ReadSome(master, unread)) {
            return std::exchange(unread, {});
        }
    }
}

void TerminalSession::Signal(int signalNumber) const { kill(child, signalNumber); }

std::optional<int> TerminalSession::WaitForExit() { return AwaitChild(child, Clock::now() + Deadline); }

/* ======================= Through pipes ==================================== */

PipeRunResult RunThroughPipes(std::string_view input, ErrorStream errorStream)
{
    static const bool sigpipeIgnored = [] {
        signal(SIGPIPE, SIG_IGN);  // a program that ends early must not kill the test
        return true;
    }();
    (void)sigpipeIgnored;

    PipeRunResult result;
    int inputPipe[2];
    int outputPipe[2];
    int errorPipe[2];
    if (pipe2(inputPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return result;
    }
    pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal
        dup2(inputPipe[0], STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(errorStream == ErrorStream::SameAsOutput ? outputPipe[1] : errorPipe[1], STDERR_FILENO);
        ExecProgram();
    }
    close(inputPipe[0]);
    close(outputPipe[1]);
    close(errorPipe[1]);
    fcntl(inputPipe[1], F_SETFL, O_NONBLOCK);

    const auto deadline = Clock::now() + Deadline;
    int toChild = inputPipe[1];
    int fromOutput = outputPipe[0];
    int fromError = errorPipe[0];
    if (input.empty()) {
        close(std::exchange(toChild, -1));
    }
    while ((toChild >= 0 || fromOutput >= 0 || fromError >= 0) && Clock::now() < deadline) {
        pollfd fds[3] = {{toChild, POLLOUT, 0}, {fromOutput, POLLIN, 0}, {fromError, POLLIN, 0}};
        if (poll(fds, 3, MillisecondsLeft(deadline)) <= 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            const ssize_t written = write(toChild, input.data(), input.size());
            if (written > 0) {
                input.remove_prefix(static_cast<std::size_t>(written));
            }
            if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
                close(std::exchange(toChild, -1));
            }
        }
        if (fds[1].revents != 0 && !ReadSome(fromOutput, result.standardOutput)) {
            close(std::exchange(fromOutput, -1));
        }
        if (fds[2].revents != 0 && !ReadSome(fromError, result.standardError)) {
            close(std::exchange(fromError, -1));
        }
    }
    for (const int fd : {toChild, fromOutput, fromError}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    result.waitStatus = AwaitChild(child, deadline);
    KillChild(child);
    return result;
}

}  // namespace sigcalc::testing_support
