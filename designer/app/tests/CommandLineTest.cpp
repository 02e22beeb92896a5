// The real program's command line: --help and --version answer on standard output, exit 0 and
// open no window (they are asked with no display at all); anything else is refused in two
// lines with exit 2, before any window too.

#include "StartedProgram.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

torwick::testing::ProgramEnd RunWithArguments(const std::vector<std::string>& arguments, int stream)
{
    torwick::testing::ChildEnvironment environment({"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
    return torwick::testing::RunToItsEnd({
        .path = TORWICK_SCRIPTED_PROGRAM,
        .name = "torwick",
        .arguments = arguments,
        .environment = environment.Get(),
        .stream = stream,
        .deadline = std::chrono::seconds(60),
    });
}

}  // namespace

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndAnythingElseIsRefused)
{
    const std::string usageStart = "Usage: torwick [--help | --version]\n";
    const struct {
        std::vector<std::string> arguments;
        int stream;
        std::string written;  // the start of what the stream receives
        int status;
        bool whole;  // the written text is all of it
    } cases[] = {
        {{"--help"}, STDOUT_FILENO, usageStart, 0, false},
        {{"--version"}, STDOUT_FILENO, "torwick " TORWICK_VERSION "\n", 0, true},
        {{"--help"}, STDERR_FILENO, "", 0, true},
        {{"--bogus"}, STDERR_FILENO, "torwick: unexpected argument '--bogus'\nTry 'torwick --help'.\n", 2, true},
        {{"BLINK.PAS"}, STDERR_FILENO, "torwick: unexpected argument 'BLINK.PAS'\nTry 'torwick --help'.\n", 2, true},
        // Qt's own options are refused as well: nothing but torwick.ini configures the designer.
        {{"-platform", "offscreen"}, STDERR_FILENO, "torwick: unexpected argument '-platform'\nTry 'torwick --help'.\n",
            2, true},
        {{"--version", "--help"}, STDERR_FILENO, "torwick: unexpected argument '--help'\nTry 'torwick --help'.\n", 2,
            true},
        {{"-h"}, STDERR_FILENO, "torwick: unexpected argument '-h'\nTry 'torwick --help'.\n", 2, true},
        {{""}, STDERR_FILENO, "torwick: unexpected argument ''\nTry 'torwick --help'.\n", 2, true},
        {{"--bogus"}, STDOUT_FILENO, "", 2, true},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " '" + argument + "'";
        SCOPED_TRACE(shown + (c.stream == STDOUT_FILENO ? ", standard output" : ", standard error"));
        const auto run = RunWithArguments(c.arguments, c.stream);
        ASSERT_EQ(run.failure, "");
        ASSERT_TRUE(run.waitStatus.has_value()) << "still running at the deadline";
        ASSERT_TRUE(WIFEXITED(*run.waitStatus));
        EXPECT_EQ(WEXITSTATUS(*run.waitStatus), c.status) << run.written;
        if (c.whole) EXPECT_EQ(run.written, c.written);
        else EXPECT_EQ(run.written.substr(0, c.written.size()), c.written);
    }
}

TEST(CommandLine, HelpFitsEightyColumnsAndNamesEveryExitStatus)
{
    const auto run = RunWithArguments({"--help"}, STDOUT_FILENO);
    ASSERT_TRUE(run.waitStatus.has_value());
    std::size_t start = 0;
    while (start < run.written.size()) {
        const std::size_t end = run.written.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line has no line feed";
        EXPECT_LE(end - start, 80u) << run.written.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(run.written.find("Exit status: 0 "), std::string::npos);
    EXPECT_NE(run.written.find(" 1 when there is no display"), std::string::npos);
    EXPECT_NE(run.written.find(" 2 for a wrong argument"), std::string::npos);
}
