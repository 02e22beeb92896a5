#include "ProgramRun.h"

#include "TestEnvironment.h"
#include "WaitingCall.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sigcalc::testing_support {
namespace {

using torwick::testing::Clock;
using torwick::testing::MillisecondsLeft;
using torwick::testing::ReadSome;
using torwick::testing::WaitUntil;
using torwick::testing::WriteAll;

struct ProgramStart {
    std::vector<std::string> arguments;
    std::vector<int> ignoredSignals;
    bool sigpipeIgnored = false;
    std::vector<std::string> environment{};  // as ChildEnvironment takes it ("NAME": unset)
};

// The argument vector and the environment are built before the fork: after it, only
// async-signal-safe calls.
class ProgramImage {
public:
    explicit ProgramImage(const ProgramStart& start) : start_(start), environment_(start.environment)
    {
        argv_.push_back("sigcalc");
        for (const std::string& argument : start_.arguments) argv_.push_back(argument.c_str());
        argv_.push_back(nullptr);
    }

    [[noreturn]] void Exec() const
    {
        // Whatever the test runner ignores or blocks (nohup ignores SIGHUP) would be kept by the
        // program and fail the signal tests: it starts from the defaults, then as asked.
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The test process ignores SIGPIPE; the program inherits it only when asked.
        signal(SIGPIPE, start_.sigpipeIgnored ? SIG_IGN : SIG_DFL);
        for (const int signalNumber : start_.ignoredSignals) signal(signalNumber, SIG_IGN);
        execve(SIGCALC_PROGRAM, const_cast<char* const*>(argv_.data()), environment_.Get());
        _exit(127);
    }

private:
    const ProgramStart& start_;
    std::vector<const char*> argv_;
    torwick::testing::ChildEnvironment environment_;
};

}  // namespace

// Compared field by field, so padding and other members, such as the line discipline, take no
// part.
bool SameSettings(const termios& first, const termios& second)
{
    return first.c_iflag == second.c_iflag && first.c_oflag == second.c_oflag && first.c_cflag == second.c_cflag &&
        first.c_lflag == second.c_lflag && std::memcmp(first.c_cc, second.c_cc, sizeof first.c_cc) == 0;
}

/* ======================= Through a pseudo-terminal ======================== */

namespace {

// Reads one whole value of `size` bytes; false at end of file or at the deadline.
bool ReadExactly(int fd, void* into, std::size_t size, Clock::time_point deadline)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        pollfd input{fd, POLLIN, 0};
        if (poll(&input, 1, MillisecondsLeft(deadline)) <= 0) return false;
        const ssize_t count = read(fd, bytes, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// The job's terminal, for the handler that takes the foreground back.
int jobTerminal = -1;

// Installed with every signal blocked, SIGTTOU too: a background process may then take
// the foreground.
void TakeForeground(int /*signalNumber*/) { tcsetpgrp(jobTerminal, getpgrp()); }

// An int is far below PIPE_BUF, so the pipe takes it in one piece. The id and the statuses have
// the same size and carry no tag; the reader tells them apart by order alone.
void Report(int fd, int value)
{
    while (write(fd, &value, sizeof value) < 0 && errno == EINTR) {}
}

// The program's parent, in the part of a shell: a session on the terminal, the program a
// foreground job of it. Tells the test the program's id, then every change of its state.
[[noreturn]] void RunJob(const std::string& terminalName, const TerminalSetup& setup, int outputFd, int statusWriter,
    const ProgramImage& image)
{
    setsid();
    const int terminal = open(terminalName.c_str(), setup.controlling ? O_RDWR : O_RDWR | O_NOCTTY);
    if (setup.controlling) ioctl(terminal, TIOCSCTTY, 0);
    // The signals that dump core leave no files behind the tests.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    jobTerminal = terminal;
    struct sigaction takeForeground {};
    takeForeground.sa_handler = TakeForeground;
    sigfillset(&takeForeground.sa_mask);
    sigaction(SIGUSR1, &takeForeground, nullptr);
    const pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        // Taking the foreground from the background is allowed with SIGTTOU blocked.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        tcsetpgrp(terminal, getpid());
        sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
        dup2(terminal, STDIN_FILENO);
        dup2(outputFd >= 0 ? outputFd : terminal, STDOUT_FILENO);
        dup2(terminal, STDERR_FILENO);
        if (setup.standardOutputClosed) close(STDOUT_FILENO);
        if (setup.standardInputClosed) close(STDIN_FILENO);
        if (setup.standardErrorClosed) close(STDERR_FILENO);
        if (terminal > STDERR_FILENO) close(terminal);
        image.Exec();
    }
    setpgid(program, program);
    Report(statusWriter, program);
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(program, &status, WUNTRACED | WCONTINUED);
        if (reaped < 0 && errno == EINTR) continue;
        if (reaped < 0) _exit(1);
        Report(statusWriter, status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
    }
}

}  // namespace

TerminalSession::TerminalSession(const TerminalSetup& setup)
{
    if (!terminal_.Failure().empty()) {
        ADD_FAILURE() << terminal_.Failure();
        return;
    }
    const std::string& slaveName = terminal_.TerminalName();
    // Kept open here to read the settings from outside, before, during and after the run.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0 || tcgetattr(slave_, &settingsBefore_) != 0) {
        ADD_FAILURE() << "cannot open " << slaveName << ": " << std::strerror(errno);
        return;
    }
    if (setup.inputFlagsOn != 0) {
        settingsBefore_.c_iflag |= setup.inputFlagsOn;
        if (tcsetattr(slave_, TCSANOW, &settingsBefore_) != 0) {
            ADD_FAILURE() << "cannot set the input flags: " << std::strerror(errno);
            return;
        }
    }
    int outputFd = -1;
    if (!setup.standardOutputFile.empty()) {
        outputFd = open(setup.standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (outputFd < 0) {
            ADD_FAILURE() << "cannot create " << setup.standardOutputFile;
            return;
        }
    }
    int statusPipe[2];
    if (pipe2(statusPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return;
    }
    const ProgramStart start{
        {}, setup.ignoredSignals, false, {setup.term ? "TERM=" + *setup.term : std::string("TERM")}};
    const ProgramImage image(start);
    parent_ = fork();
    if (parent_ == 0) RunJob(slaveName, setup, outputFd, statusPipe[1], image);
    close(statusPipe[1]);
    statusReader_ = statusPipe[0];
    if (outputFd >= 0) close(outputFd);
    if (parent_ < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return;
    }
    int program = -1;
    if (!ReadExactly(statusReader_, &program, sizeof program, Clock::now() + Deadline)) {
        ADD_FAILURE() << "the program did not start";
        return;
    }
    program_ = program;
}

TerminalSession::~TerminalSession()
{
    if (program_ > 0) kill(program_, SIGKILL);
    WaitUntil(parent_, Clock::now());
    for (const int fd : {statusReader_, slave_})
        if (fd >= 0) close(fd);
}

// Goes through the slave side that the test keeps open, so it works with or without a running
// program. If the settings cannot be read, the result is all zeros.
termios TerminalSession::CurrentSettings() const
{
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings;
}

void TerminalSession::ChangeSettings(const termios& settings) const
{
    EXPECT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0) << std::strerror(errno);
}

bool TerminalSession::WaitForRawMode() const
{
    const auto deadline = Clock::now() + Deadline;
    while ((CurrentSettings().c_lflag & ICANON) != 0) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void TerminalSession::Type(std::string_view keys) const
{
    EXPECT_TRUE(WriteAll(terminal_.Master(), keys)) << std::strerror(errno);
}

std::string TerminalSession::ReadUntil(std::string_view expected)
{
    if (!Shows(expected, Deadline)) return std::exchange(unread_, {});
    const std::string shown = unread_.substr(0, unread_.find(expected) + expected.size());
    unread_.erase(0, shown.size());
    return shown;
}

bool TerminalSession::Shows(std::string_view expected, std::chrono::milliseconds within)
{
    const auto deadline = Clock::now() + within;
    while (unread_.find(expected) == std::string::npos) {
        pollfd input{terminal_.Master(), POLLIN, 0};
        if (poll(&input, 1, MillisecondsLeft(deadline)) <= 0 || !ReadSome(terminal_.Master(), unread_)) return false;
    }
    return true;
}

std::string TerminalSession::ReadToEnd()
{
    WaitForExit();
    // All the program wrote is in the terminal now: take it without waiting.
    pollfd input{terminal_.Master(), POLLIN, 0};
    while (poll(&input, 1, 0) > 0 && ReadSome(terminal_.Master(), unread_)) {}
    return std::exchange(unread_, {});
}

void TerminalSession::Signal(int signalNumber) const
{
    if (program_ > 0) kill(program_, signalNumber);
}

bool TerminalSession::MoveProgramToBackground() const
{
    if (parent_ <= 0 || program_ <= 0) return false;
    kill(parent_, SIGUSR1);
    const auto deadline = Clock::now() + Deadline;
    // The master side may ask which job has the terminal; the test is in no session of it.
    while (tcgetpgrp(terminal_.Master()) == program_) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::optional<int> TerminalSession::NextStatus()
{
    int status = 0;
    if (statusReader_ < 0 || !ReadExactly(statusReader_, &status, sizeof status, Clock::now() + Deadline))
        return std::nullopt;
    return status;
}

std::optional<int> TerminalSession::WaitForStop()
{
    for (;;) {
        const auto status = NextStatus();
        if (!status || !WIFCONTINUED(*status)) return status;
    }
}

// The status is remembered, so ReadToEnd and the test may both ask for it. Stops and continues met
// on the way are dropped.
std::optional<int> TerminalSession::WaitForExit()
{
    while (!exitStatus_) {
        const auto status = NextStatus();
        if (!status) return status;
        if (WIFEXITED(*status) || WIFSIGNALED(*status)) {
            // The id may be reused once the program is reaped; -1 keeps Signal and the destructor
            // away from it.
            program_ = -1;
            exitStatus_ = status;
        }
    }
    return exitStatus_;
}

/* ======================= Through pipes ==================================== */

namespace {

// RunThroughPipes owns both ends: it closes the child's end after the fork and the read end at end
// of file or after its loop.
struct SinkEnds {
    int childEnd = -1;  // what the program gets, -1 for a closed descriptor
    int readEnd = -1;   // what the test reads, -1 for nothing
};

SinkEnds OpenSink(Sink sink)
{
    int ends[2] = {-1, -1};
    switch (sink) {
    case Sink::OwnPipe:
        if (pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return {ends[1], ends[0]};
    case Sink::SlowNonBlockingPipe:
        if (pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        fcntl(ends[1], F_SETFL, O_NONBLOCK);
        return {ends[1], ends[0]};
    case Sink::BrokenPipe:
        if (pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        close(ends[0]);
        return {ends[1], -1};
    case Sink::DevFull:
        return {open("/dev/full", O_WRONLY | O_CLOEXEC), -1};
    case Sink::Terminal: {
        torwick::testing::PseudoTerminal terminal;
        if (!terminal.Failure().empty()) {
            ADD_FAILURE() << terminal.Failure();
            return {};
        }
        return {open(terminal.TerminalName().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), terminal.Release()};
    }
    case Sink::SameAsOutput:
    case Sink::Closed:
        break;
    }
    return {};
}

// True while `program` waits in a read of its standard input: it has taken every byte
// so far and can only go on with more.
bool WaitsInReadOfStandardInput(pid_t program)
{
    const std::optional<WaitingCall> call = CallWaitedIn(program);
    return call && IsReadOf(*call, STDIN_FILENO);
}

// True once `program` waits in a poll (with its input all there, for room in its output),
// or has ended; it stays to be reaped.
bool WaitsInPollOrHasEnded(pid_t program)
{
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == program)
        return true;
    const std::optional<WaitingCall> call = CallWaitedIn(program);
    return call && IsPoll(*call);
}

// In the child: `end` becomes `target`, or `target` is closed.
void Attach(int end, int target)
{
    if (end >= 0) dup2(end, target);
    else close(target);
}

}  // namespace

PipeRunResult RunThroughPipes(std::string_view input, const PipeSetup& setup)
{
    static const bool sigpipeIgnored = [] {
        signal(SIGPIPE, SIG_IGN);  // a program that ends early must not kill the test
        return true;
    }();
    (void)sigpipeIgnored;

    PipeRunResult result;
    int inputPipe[2];
    if (pipe2(inputPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return result;
    }
    const SinkEnds output = OpenSink(setup.standardOutput);
    const SinkEnds error =
        setup.standardError == Sink::SameAsOutput ? SinkEnds{output.childEnd, -1} : OpenSink(setup.standardError);
    const int inputFile = setup.inputFile.empty() ? -1 : open(setup.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (!setup.inputFile.empty() && inputFile < 0)
        ADD_FAILURE() << "cannot open " << setup.inputFile << ": " << std::strerror(errno);
    const ProgramStart start{setup.arguments, {}, setup.sigpipeIgnored, setup.environment};
    const ProgramImage image(start);
    const pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal
        dup2(inputFile >= 0 ? inputFile : inputPipe[0], STDIN_FILENO);
        Attach(output.childEnd, STDOUT_FILENO);
        Attach(error.childEnd, STDERR_FILENO);
        image.Exec();
    }
    close(inputPipe[0]);
    for (const int fd : {inputFile, output.childEnd, setup.standardError == Sink::SameAsOutput ? -1 : error.childEnd})
        if (fd >= 0) close(fd);
    fcntl(inputPipe[1], F_SETFL, O_NONBLOCK);

    const auto deadline = Clock::now() + Deadline;
    int toChild = inputPipe[1];
    int fromOutput = output.readEnd;
    int fromError = error.readEnd;
    std::string_view later;
    if (setup.firstPiece > 0 && setup.firstPiece < input.size()) {
        later = input.substr(setup.firstPiece);
        input = input.substr(0, setup.firstPiece);
    }
    if (input.empty() || inputFile >= 0) close(std::exchange(toChild, -1));
    bool outputFull = false;
    while ((toChild >= 0 || fromOutput >= 0 || fromError >= 0) && Clock::now() < deadline) {
        // The rest waits until the program has read the first piece and waits for more.
        const bool holding = toChild >= 0 && input.empty() && !later.empty();
        if (holding && PipeEmpty(toChild) && WaitsInReadOfStandardInput(child)) {
            input = std::exchange(later, {});
            continue;
        }
        const bool outputHeld = setup.standardOutput == Sink::SlowNonBlockingPipe && !outputFull && fromOutput >= 0;
        if (outputHeld && WaitsInPollOrHasEnded(child)) {
            outputFull = true;
            continue;
        }
        pollfd fds[3] = {
            {holding ? -1 : toChild, POLLOUT, 0}, {outputHeld ? -1 : fromOutput, POLLIN, 0}, {fromError, POLLIN, 0}};
        if (poll(fds, 3, holding || outputHeld ? 1 : MillisecondsLeft(deadline)) <= 0) continue;
        if (fds[0].revents != 0) {
            const ssize_t written = write(toChild, input.data(), input.size());
            if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
            if ((input.empty() && later.empty()) || (written < 0 && errno != EAGAIN && errno != EINTR))
                close(std::exchange(toChild, -1));
        }
        if (fds[1].revents != 0 && !ReadSome(fromOutput, result.standardOutput)) close(std::exchange(fromOutput, -1));
        if (fds[2].revents != 0 && !ReadSome(fromError, result.standardError)) close(std::exchange(fromError, -1));
    }
    for (const int fd : {toChild, fromOutput, fromError})
        if (fd >= 0) close(fd);
    result.waitStatus = WaitUntil(child, deadline);
    return result;
}

}  // namespace sigcalc::testing_support
