// The real program started without a display: one line that says what to do, and the exit
// code of a failure, in place of Qt's abort. Any one of the three settings that name a display
// lets it go on to Qt (which, given a display that is not there, fails in its own way).

#include <QTemporaryDir>

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Starts the program in `directory` with the three display settings given (empty: not set)
// and collects its standard error until it ends.
torwick::testing::ProgramEnd RunWithDisplay(
    const std::string& directory, const std::string& x11, const std::string& wayland, const std::string& platform)
{
    torwick::testing::ChildEnvironment environment({"DISPLAY=" + x11, "WAYLAND_DISPLAY=" + wayland,
        "QT_QPA_PLATFORM=" + platform, "XDG_CONFIG_HOME=" + directory});
    return torwick::testing::RunToItsEnd({
        .path = TORWICK_SCRIPTED_PROGRAM,
        .name = "torwick",
        .environment = environment.Get(),
        .stream = STDERR_FILENO,
        .setUp =
            [&] {
                // Qt's abort leaves no core behind.
                const rlimit noCore{0, 0};
                return ::chdir(directory.c_str()) == 0 && ::setrlimit(RLIMIT_CORE, &noCore) == 0;
            },
        // Generous: the program starts beside many others on a busy machine.
        .deadline = std::chrono::seconds(60),
    });
}

constexpr const char* NoDisplayLine =
    "torwick: no display to show the window on; start it in a desktop session, or without one under Xvfb: "
    "xvfb-run -a torwick\n";

}  // namespace

TEST(NoDisplay, SaysWhatToDoAndFailsUnlessOneSettingNamesADisplay)
{
    const struct {
        const char* what;
        const char* x11;
        const char* wayland;
        const char* platform;
        bool refused;
    } cases[] = {
        {"none of the three", "", "", "", true},
        {"an X display", ":4711", "", "", false},
        {"a Wayland display", "", "torwick-no-such-wayland", "", false},
        {"a platform", "", "", "torwick-no-such-platform", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        const auto run = RunWithDisplay(directory.path().toStdString(), c.x11, c.wayland, c.platform);
        ASSERT_EQ(run.failure, "");
        ASSERT_TRUE(run.waitStatus.has_value()) << "still running at the deadline";
        const int status = *run.waitStatus;
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == torwick::testing::ChildSetUpFailed)
            << "child set-up failed";
        if (c.refused) {
            EXPECT_EQ(run.written, NoDisplayLine);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), EXIT_FAILURE);
        } else {
            // Past the check, Qt finds no such display and ends the program its own way.
            EXPECT_EQ(run.written.find("torwick: no display"), std::string::npos) << run.written;
            EXPECT_NE(run.written, "");
        }
    }
}
