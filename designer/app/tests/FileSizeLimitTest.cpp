// The real program under a file-size limit, as `ulimit -f` sets one, with its standard output
// read to the end or a pipe whose reader has gone. The child starts with SIGXFSZ and SIGPIPE at
// their defaults, which kill a process at the first write past the limit or into such a pipe,
// so only the program's own handling keeps it alive. (The tests' own children ignore them.)
// The session it runs prints every message box it answers and saves its unit.

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The list file cannot be stored and the unit fills up.
constexpr rlim_t LimitBytes = 100;

TEST(FileSizeLimit, SaveAndListWritesFailWithTheirReportsAndTheProgramGoesOnAlsoWithoutAReader)
{
    struct Case {
        const char* what;
        bool readerGone;
        std::string written;
    };
    const Case cases[] = {
        {"output read", false, "Unable to write to torwick.ini.\nDisk full.\nReally Quit?\n"},
        {"reader gone", true, ""},  // none of it is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        const std::string path = directory.path().toStdString();

        // The folder is the program's current directory and its configuration directory.
        torwick::testing::ChildEnvironment environment({"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + path});
        const auto run = torwick::testing::RunToItsEnd({
            .path = TORWICK_SCRIPTED_PROGRAM,
            .name = "torwick",
            .environment = environment.Get(),
            .stream = STDOUT_FILENO,
            .readerGone = c.readerGone,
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
        ASSERT_EQ(run.failure, "");
        ASSERT_TRUE(run.waitStatus.has_value()) << "still running; it wrote:\n" << run.written;
        ASSERT_FALSE(WIFSIGNALED(*run.waitStatus)) << "killed by signal " << WTERMSIG(*run.waitStatus);
        const bool setUpFailed =
            WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == torwick::testing::ChildSetUpFailed;
        // 0: every box came and was answered, "Really Quit?" last.
        EXPECT_TRUE(WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == 0)
            << (setUpFailed ? "child set-up failed\n" : "") << run.written;
        EXPECT_EQ(run.written, c.written);
        // What reached the unit file stays, also after a broken write; no copy of the list file
        // could be finished.
        std::error_code missing;
        EXPECT_EQ(std::filesystem::file_size(path + "/BIG.PAS", missing), LimitBytes) << missing.message();
        EXPECT_FALSE(std::filesystem::exists(path + "/torwick.ini"));
    }
}

}  // namespace
