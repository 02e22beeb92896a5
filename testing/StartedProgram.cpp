#include "StartedProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace torwick::testing {

namespace {

using Clock = std::chrono::steady_clock;

void ReadUntilEnd(int pipe, Clock::time_point deadline, std::string& written)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{pipe, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return;
        char chunk[512];
        const ssize_t count = ::read(pipe, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written.append(chunk, static_cast<std::size_t>(count));
    }
}

std::optional<int> WaitUntil(pid_t child, Clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

ProgramEnd RunToItsEnd(const ProgramStart& start)
{
    ProgramEnd end;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        end.failure = std::string("pipe2: ") + std::strerror(errno);
        return end;
    }
    // Made before the fork: the child calls only async-signal-safe functions.
    std::vector<char*> argv{const_cast<char*>(start.name)};
    for (const std::string& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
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
        ::execve(start.path, argv.data(), start.environment);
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
        const std::string report = work();
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t written = ::write(pipe[1], report.data() + done, report.size() - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) ::_exit(1);
            done += static_cast<std::size_t>(written);
        }
        ::_exit(0);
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
