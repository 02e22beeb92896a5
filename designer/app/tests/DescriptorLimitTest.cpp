// The real program under a low descriptor limit, as `ulimit -n` sets one: it raises its soft
// limit to the hard one at start, and a unit whose open finds no descriptor left is refused
// with the writer's own message while the window goes on.

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(DescriptorLimit, SoftLimitRaisedAndAUnitOpenWithNoneLeftGivesTooManyOpenFiles)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime checks memory through a pipe of its own, which fails with no
    // descriptor left, and then reports a fault that is not there.
    GTEST_SKIP() << "no descriptor left is beyond what the sanitizers' own runtime can bear";
#endif
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.path().toStdString();
    constexpr rlim_t Soft = 40;
    constexpr rlim_t Hard = 200;

    torwick::testing::ChildEnvironment environment(
        {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + path, "TORWICK_SESSION=few-descriptors"});
    const auto run = torwick::testing::RunToItsEnd({
        .path = TORWICK_SCRIPTED_PROGRAM,
        .name = "torwick",
        .environment = environment.Get(),
        .stream = STDOUT_FILENO,
        .setUp =
            [&] {
                const rlimit limit{Soft, Hard};
                return ::chdir(path.c_str()) == 0 && ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
            },
        // Generous: the program starts and saves beside many others on a busy machine.
        .deadline = std::chrono::seconds(90),
    });
    ASSERT_EQ(run.failure, "");
    ASSERT_TRUE(run.waitStatus.has_value()) << "still running; it wrote:\n" << run.written;
    ASSERT_FALSE(WIFSIGNALED(*run.waitStatus)) << "killed by signal " << WTERMSIG(*run.waitStatus);
    const bool setUpFailed =
        WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == torwick::testing::ChildSetUpFailed;
    EXPECT_TRUE(WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == 0)
        << (setUpFailed ? "child set-up failed\n" : "") << run.written;
    EXPECT_EQ(run.written, "descriptors 200 of 200\nToo many open files.\nReally Quit?\n");
    EXPECT_FALSE(std::filesystem::exists(path + "/FEW.PAS"));
}
