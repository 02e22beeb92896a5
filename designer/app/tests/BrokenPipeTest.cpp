// The real program with its standard output a pipe that nobody reads any more, as when its
// reader has gone. The child starts with SIGPIPE at its default, which kills a process at its
// first write into such a pipe, so only the program's own handling keeps it alive. The session
// it runs prints every message box it answers and saves its unit under a file-size limit.

#include <QTemporaryDir>

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace {

// The limit the session expects: the list file cannot be stored and the unit fills up.
constexpr rlim_t LimitBytes = 100;

TEST(BrokenPipe, AReaderThatHasGoneDoesNotEndTheProgram)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.path().toStdString();

    torwick::testing::ChildEnvironment environment({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + path});
    const auto end = torwick::testing::RunToItsEnd({
        .path = TORWICK_SCRIPTED_PROGRAM,
        .name = "torwick",
        .environment = environment.Get(),
        .stream = STDOUT_FILENO,
        .readerGone = true,
        .setUp =
            [&] {
                const rlimit limit{LimitBytes, LimitBytes};
                if (::chdir(path.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
                ::signal(SIGPIPE, SIG_DFL);
                ::signal(SIGXFSZ, SIG_DFL);
                return true;
            },
        // Generous: the program starts and saves beside many others on a busy machine.
        .deadline = std::chrono::seconds(90),
    });
    ASSERT_EQ(end.failure, "");
    ASSERT_TRUE(end.waitStatus.has_value()) << "still running at the deadline";
    const int status = *end.waitStatus;
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), torwick::testing::ChildSetUpFailed) << "child set-up failed";
    // 0: every box came and was answered, "Really Quit?" last.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The save after the first broken write still happened.
    std::error_code missing;
    EXPECT_EQ(std::filesystem::file_size(path + "/BIG.PAS", missing), LimitBytes) << missing.message();
}

}  // namespace
