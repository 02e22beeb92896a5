// The real program under a file-size limit, as `ulimit -f` sets one. The child starts with
// SIGXFSZ at its default, which kills a process at the first write past the limit, so only
// the program's own handling keeps it alive. (The tests' own children ignore the signal.)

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

// Starts the scripted program in `directory`, also its configuration directory, with writes
// past `limitBytes` refused; collects its standard output until it ends.
torwick::testing::ProgramEnd RunScriptedDesigner(const std::string& directory, rlim_t limitBytes)
{
    torwick::testing::ChildEnvironment environment({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + directory});
    return torwick::testing::RunToItsEnd({
        .path = TORWICK_SCRIPTED_PROGRAM,
        .name = "torwick",
        .environment = environment.Get(),
        .stream = STDOUT_FILENO,
        .setUp =
            [&] {
                const rlimit limit{limitBytes, limitBytes};
                if (::chdir(directory.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
                ::signal(SIGXFSZ, SIG_DFL);
                return true;
            },
        // Generous: the program starts and saves beside many others on a busy machine.
        .deadline = std::chrono::seconds(90),
    });
}

}  // namespace

TEST(FileSizeLimit, SaveAndListWritesFailWithTheirReportsAndTheProgramGoesOn)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::string path = directory.path().toStdString();
    constexpr rlim_t LimitBytes = 100;

    const auto run = RunScriptedDesigner(path, LimitBytes);
    ASSERT_EQ(run.failure, "");
    ASSERT_TRUE(run.waitStatus.has_value()) << "still running; it wrote:\n" << run.written;
    ASSERT_FALSE(WIFSIGNALED(*run.waitStatus)) << "killed by signal " << WTERMSIG(*run.waitStatus);
    const bool setUpFailed =
        WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == torwick::testing::ChildSetUpFailed;
    EXPECT_TRUE(WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == 0)
        << (setUpFailed ? "child set-up failed\n" : "") << run.written;
    EXPECT_EQ(run.written, "Unable to write to torwick.ini.\nDisk full.\nReally Quit?\n");
    // What reached the unit file stays; no copy of the list file could be finished.
    EXPECT_EQ(std::filesystem::file_size(path + "/BIG.PAS"), LimitBytes);
    EXPECT_FALSE(std::filesystem::exists(path + "/torwick.ini"));
}
