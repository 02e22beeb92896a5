// The real program started without a display, or with one that cannot be opened: one line that
// says what was tried and what to do, and the exit code of a failure, in place of Qt's abort.

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
                // Qt's abort would leave no core behind.
                const rlimit noCore{0, 0};
                return ::chdir(directory.c_str()) == 0 && ::setrlimit(RLIMIT_CORE, &noCore) == 0;
            },
        // Generous: the program starts beside many others on a busy machine.
        .deadline = std::chrono::seconds(60),
    });
}

constexpr const char* WhatToDo = "start it in a desktop session, or without one under Xvfb: xvfb-run -a torwick\n";

// The note on a Wayland display where this Qt cannot try one.
std::string WaylandNote()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const bool plugin = !platforms.entryList({QStringLiteral("*wayland*")}, QDir::Files).isEmpty();
    return plugin ? "" : " (Qt's Wayland plugin is not installed)";
}

}  // namespace

TEST(NoDisplay, OneLineNamingWhatWasTriedAndExitOne)
{
    const std::string wayland = "the Wayland display torwick-no-such-wayland" + WaylandNote();
    const struct {
        const char* what;
        const char* x11;
        const char* wayland;
        const char* platform;
        std::string line;
    } cases[] = {
        {"none of the three", "", "", "", "torwick: no display to show the window on; "},
        {"an X server that is gone", ":4711", "", "", "torwick: cannot open the X display :4711; "},
        {"a stale forwarded X display", "localhost:4711.0", "", "",
            "torwick: cannot open the X display localhost:4711.0; "},
        {"a Wayland display alone", "", "torwick-no-such-wayland", "", "torwick: cannot open " + wayland + "; "},
        {"a Wayland display before an X one", ":4711", "torwick-no-such-wayland", "",
            "torwick: cannot open " + wayland + " or the X display :4711; "},
        {"a platform", ":4711", "", "torwick-no-such-platform",
            "torwick: cannot open the Qt platform torwick-no-such-platform; "},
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
        EXPECT_EQ(run.written, c.line + WhatToDo);
        ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                               : "");
        EXPECT_EQ(WEXITSTATUS(status), EXIT_FAILURE);
    }
}
