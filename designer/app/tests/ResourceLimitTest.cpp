// The real program under a limit that `ulimit` sets, each row a scripted session that prints
// every message box it answers and saves its unit:
// - a file-size limit (`ulimit -f`), with its standard output read to the end or a pipe whose
//   reader has gone. The child starts with SIGXFSZ and SIGPIPE at their defaults, which kill a
//   process at the first write past the limit or into such a pipe, so only the program's own
//   handling keeps it alive. (The tests' own children ignore them.)
// - a low descriptor limit (`ulimit -n`): the program raises its soft limit to the hard one at
//   start, and a unit whose open finds no descriptor left is refused with the writer's own
//   message while the window goes on.

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The list file cannot be stored and the unit fills up.
constexpr rlim_t LimitBytes = 100;

struct Case {
    const char* what;
    const char* session;  // TORWICK_SESSION: which scripted session runs
    int resource;
    rlimit limit;
    bool readerGone;
    std::string written;
    // What the run left in its folder.
    std::function<void(const std::string& folder)> expectFiles;
};

void ExpectUnitCutAndNoList(const std::string& folder)
{
    // What reached the unit file stays, also after a broken write; no copy of the list file
    // could be finished.
    std::error_code missing;
    EXPECT_EQ(std::filesystem::file_size(folder + "/BIG.PAS", missing), LimitBytes) << missing.message();
    EXPECT_FALSE(std::filesystem::exists(folder + "/torwick.ini"));
}

TEST(ResourceLimit, FailingWritesAndOpensGetTheirReportsAndTheProgramGoesOn)
{
    const Case cases[] = {
        {"file size, output read", "", RLIMIT_FSIZE, {LimitBytes, LimitBytes}, false,
            "Unable to write to torwick.ini.\nDisk full.\nReally Quit?\n", ExpectUnitCutAndNoList},
        {"file size, reader gone", "", RLIMIT_FSIZE, {LimitBytes, LimitBytes}, true, "",  // none of it is read
            ExpectUnitCutAndNoList},
        {"descriptors", "few-descriptors", RLIMIT_NOFILE, {40, 200}, false,
            "descriptors 200 of 200\nToo many open files.\nReally Quit?\n",
            [](const std::string& folder) { EXPECT_FALSE(std::filesystem::exists(folder + "/FEW.PAS")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' runtime checks memory through a pipe of its own, which fails with no
        // descriptor left, and then reports a fault that is not there.
        if (c.resource == RLIMIT_NOFILE) continue;
#endif
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        const std::string path = directory.path().toStdString();

        // The folder is the program's current directory and its configuration directory.
        std::vector<std::string> settings{"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + path};
        if (*c.session) settings.push_back(std::string("TORWICK_SESSION=") + c.session);
        torwick::testing::ChildEnvironment environment(settings);
        const auto run = torwick::testing::RunToItsEnd({
            .path = TORWICK_SCRIPTED_PROGRAM,
            .name = "torwick",
            .environment = environment.Get(),
            .stream = STDOUT_FILENO,
            .readerGone = c.readerGone,
            .setUp =
                [&] {
                    if (::chdir(path.c_str()) != 0 || ::setrlimit(c.resource, &c.limit) != 0) return false;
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
        c.expectFiles(path);
    }
}

}  // namespace
