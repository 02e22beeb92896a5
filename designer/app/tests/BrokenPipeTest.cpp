// The real program with its standard output a pipe that nobody reads any more, as when its
// reader has gone. The child starts with SIGPIPE at its default, which kills a process at its
// first write into such a pipe, so only the program's own handling keeps it alive. The session
// it runs prints every message box it answers and saves its unit under a file-size limit.

#include <QTemporaryDir>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the program starts and saves beside many others on a busy machine.
constexpr auto Deadline = std::chrono::seconds(90);
constexpr int ChildSetUpFailed = 126;
// The limit the session expects: the list file cannot be stored and the unit fills up.
constexpr rlim_t LimitBytes = 100;

TEST(BrokenPipe, AReaderThatHasGoneDoesNotEndTheProgram)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.path().toStdString();

    torwick::testing::ChildEnvironment environment({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + path});

    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0) << std::strerror(errno);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // Between fork and exec: only async-signal-safe calls.
        const rlimit limit{LimitBytes, LimitBytes};
        if (::chdir(path.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(ChildSetUpFailed);
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        ::dup2(output[1], STDOUT_FILENO);
        ::execle(TORWICK_SCRIPTED_PROGRAM, "torwick", static_cast<char*>(nullptr), environment.Get());
        ::_exit(127);
    }
    // Gone before the program writes anything: every write it makes meets a broken pipe.
    ::close(output[0]);
    ::close(output[1]);

    int status = 0;
    pid_t ended = 0;
    const auto deadline = Clock::now() + Deadline;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended != child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "still running at the deadline";
    }
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), ChildSetUpFailed) << "child set-up failed";
    // 0: every box came and was answered, "Really Quit?" last.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The save after the first broken write still happened.
    std::error_code missing;
    EXPECT_EQ(std::filesystem::file_size(path + "/BIG.PAS", missing), LimitBytes) << missing.message();
}

}  // namespace
