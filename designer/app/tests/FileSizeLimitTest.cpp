// The real program under a file-size limit, as `ulimit -f` sets one. The child starts with
// SIGXFSZ at its default, which kills a process at the first write past the limit, so only
// the program's own handling keeps it alive. (The tests' own children ignore the signal.)

#include <QTemporaryDir>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the program starts and saves beside many others on a busy machine.
constexpr auto Deadline = std::chrono::seconds(90);
// The exit code of a child that could not enter the directory or set the limit.
constexpr int ChildSetUpFailed = 126;

struct ProgramRun {
    std::string output;
    std::optional<int> waitStatus;  // nothing: killed at the deadline
};

// Starts the scripted program in `directory`, also its configuration directory, with writes
// past `limitBytes` refused; collects its standard output until it ends.
ProgramRun RunScriptedDesigner(const std::string& directory, rlim_t limitBytes)
{
    torwick::testing::ChildEnvironment environment({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + directory});

    ProgramRun run;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2/fork: " << std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "pipe2/fork: " << std::strerror(errno);
        ::close(output[0]);
        ::close(output[1]);
        return run;
    }
    if (child == 0) {
        // Between fork and exec: only async-signal-safe calls.
        const rlimit limit{limitBytes, limitBytes};
        if (::chdir(directory.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ChildSetUpFailed);
        ::signal(SIGXFSZ, SIG_DFL);
        ::dup2(output[1], STDOUT_FILENO);
        ::execle(TORWICK_SCRIPTED_PROGRAM, "torwick", static_cast<char*>(nullptr), environment.Get());
        ::_exit(127);
    }
    ::close(output[1]);
    const auto deadline = Clock::now() + Deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{output[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[512];
        const ssize_t count = ::read(output[0], chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        run.output.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    while (child > 0) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            run.waitStatus = status;
            break;
        }
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return run;
}

}  // namespace

TEST(FileSizeLimit, SaveAndListWritesFailWithTheirReportsAndTheProgramGoesOn)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.path().toStdString();
    constexpr rlim_t LimitBytes = 100;

    const ProgramRun run = RunScriptedDesigner(path, LimitBytes);
    if (::testing::Test::HasFailure()) return;
    ASSERT_TRUE(run.waitStatus.has_value()) << "still running; it wrote:\n" << run.output;
    ASSERT_FALSE(WIFSIGNALED(*run.waitStatus)) << "killed by signal " << WTERMSIG(*run.waitStatus);
    const bool setUpFailed = WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == ChildSetUpFailed;
    EXPECT_TRUE(WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == 0)
        << (setUpFailed ? "child set-up failed\n" : "") << run.output;
    EXPECT_EQ(run.output, "Unable to write to torwick.ini.\nDisk full.\nReally Quit?\n");
    // What reached the unit file stays; no copy of the list file could be finished.
    EXPECT_EQ(std::filesystem::file_size(path + "/BIG.PAS"), LimitBytes);
    EXPECT_FALSE(std::filesystem::exists(path + "/torwick.ini"));
}
