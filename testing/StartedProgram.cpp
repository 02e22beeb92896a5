#include "StartedProgram.h"

#include "TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torwick::testing {

namespace {

void ReadUntilEnd(int pipe, Clock::time_point deadline, std::string& written)
{
    pollfd ready{pipe, POLLIN, 0};
    while (Clock::now() < deadline && ::poll(&ready, 1, MillisecondsLeft(deadline)) > 0)
        if (!ReadSome(pipe, written)) return;
}

}  // namespace

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ReadSome(int fd, std::string& into)
{
    char chunk[4096];
    ssize_t count = 0;
    do count = ::read(fd, chunk, sizeof chunk);
    while (count < 0 && errno == EINTR);
    if (count <= 0) return false;
    into.append(chunk, static_cast<std::size_t>(count));
    return true;
}

std::optional<int> WaitUntil(pid_t child, Clock::time_point deadline)
{
    if (child <= 0) return std::nullopt;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

PseudoTerminal::PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
{
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        failure_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return;
    }
    terminalName_ = ::ptsname(master_);
}

PseudoTerminal::~PseudoTerminal()
{
    if (master_ >= 0) ::close(master_);
}

int PseudoTerminal::Release() { return std::exchange(master_, -1); }

ProgramEnd RunToItsEnd(const ProgramStart& start)
{
    ProgramEnd end;
    // Built before the fork: after it, only async-signal-safe calls.
    std::vector<char*> arguments{const_cast<char*>(start.name)};
    for (const std::string& argument : start.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        end.failure = std::string("pipe2: ") + std::strerror(errno);
        return end;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        end.failure = std::string("fork: ") + std::strerror(errno);
        ::close(pipe[0]);
        ::close(pipe[1]);
        return end;
    }
    if (child == 0) {
        if (start.setUp && !start.setUp()) ::_exit(ChildSetUpFailed);
        ::dup2(pipe[1], start.stream);
        ::execve(start.path, arguments.data(), start.environment);
        ::_exit(127);
    }
    ::close(pipe[1]);
    const auto deadline = Clock::now() + start.deadline;
    if (!start.readerGone) ReadUntilEnd(pipe[0], deadline, end.written);
    ::close(pipe[0]);
    end.waitStatus = WaitUntil(child, deadline);
    return end;
}

std::optional<std::string> ReportFromChild(const std::function<std::string()>& work, std::chrono::milliseconds deadline)
{
    return ChildAtWork(work).Report(deadline);
}

std::optional<ChildReport> ReportFromChildCountingDescriptors(
    const std::function<std::string()>& work, std::chrono::milliseconds deadline, const std::function<void()>& setUp)
{
    // The verdict on the descriptors travels as the report's first byte.
    std::optional<std::string> report = ReportFromChild(
        [&] {
            if (setUp) setUp();
            const std::size_t before = OpenDescriptorCount();
            std::string told = work();
            return (OpenDescriptorCount() != before ? "L" : "-") + told;
        },
        deadline);
    if (!report || report->empty()) return std::nullopt;
    return ChildReport{report->substr(1), report->front() == 'L'};
}

ChildAtWork::ChildAtWork(const std::function<std::string()>& work)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    child_ = ::fork();
    if (child_ < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return;
    }
    if (child_ == 0) {
        ::close(pipe[0]);
        ::_exit(WriteAll(pipe[1], work()) ? 0 : 1);
    }
    ::close(pipe[1]);
    pipe_ = pipe[0];
}

ChildAtWork::~ChildAtWork()
{
    if (child_ > 0 && !reaped_) WaitUntil(child_, Clock::now());
    if (pipe_ >= 0) ::close(pipe_);
}

bool ChildAtWork::Ended()
{
    int status = 0;
    if (child_ > 0 && !reaped_ && ::waitpid(child_, &status, WNOHANG) == child_) {
        status_ = status;
        reaped_ = true;
    }
    return reaped_;
}

std::optional<std::string> ChildAtWork::Report(std::chrono::milliseconds deadline)
{
    if (child_ < 0) return std::nullopt;
    const auto end = Clock::now() + deadline;
    std::string report;
    ReadUntilEnd(pipe_, end, report);
    if (!reaped_) {
        status_ = WaitUntil(child_, end);
        reaped_ = true;
    }
    if (!status_ || !WIFEXITED(*status_) || WEXITSTATUS(*status_) != 0) return std::nullopt;
    return report;
}

}  // namespace torwick::testing
