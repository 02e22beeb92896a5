// The real program started without a display: one line that says what to do, and the exit
// code of a failure, in place of Qt's abort. Any one of the three settings that name a display
// lets it go on to Qt (which, given a display that is not there, fails in its own way).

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
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the program starts beside many others on a busy machine.
constexpr auto Deadline = std::chrono::seconds(60);
constexpr int ChildSetUpFailed = 126;

struct Ended {
    std::string errors;
    std::optional<int> waitStatus;  // nothing: killed at the deadline
};

// Starts the program in `directory` with the three display settings given (empty: not set)
// and collects its standard error until it ends.
Ended RunWithDisplay(
    const std::string& directory, const std::string& x11, const std::string& wayland, const std::string& platform)
{
    torwick::testing::ChildEnvironment environment({"DISPLAY=" + x11, "WAYLAND_DISPLAY=" + wayland,
        "QT_QPA_PLATFORM=" + platform, "XDG_CONFIG_HOME=" + directory});
    Ended run;
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        ::close(errors[0]);
        ::close(errors[1]);
        return run;
    }
    if (child == 0) {
        // Between fork and exec: only async-signal-safe calls. Qt's abort leaves no core behind.
        const rlimit noCore{0, 0};
        if (::chdir(directory.c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0) ::_exit(ChildSetUpFailed);
        ::dup2(errors[1], STDERR_FILENO);
        ::execle(TORWICK_SCRIPTED_PROGRAM, "torwick", static_cast<char*>(nullptr), environment.Get());
        ::_exit(127);
    }
    ::close(errors[1]);
    const auto deadline = Clock::now() + Deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{errors[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[512];
        const ssize_t count = ::read(errors[0], chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        run.errors.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(errors[0]);
    for (;;) {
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
        const Ended run = RunWithDisplay(directory.path().toStdString(), c.x11, c.wayland, c.platform);
        ASSERT_TRUE(run.waitStatus.has_value()) << "still running at the deadline";
        const int status = *run.waitStatus;
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == ChildSetUpFailed) << "child set-up failed";
        if (c.refused) {
            EXPECT_EQ(run.errors, NoDisplayLine);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), EXIT_FAILURE);
        } else {
            // Past the check, Qt finds no such display and ends the program its own way.
            EXPECT_EQ(run.errors.find("torwick: no display"), std::string::npos) << run.errors;
            EXPECT_NE(run.errors, "");
        }
    }
}
