// The built program on a pseudo-terminal: raw keys, the echo, clear and quit, and the
// terminal as it was on every way out, through stops and continues too.

#include "ExpectedOutput.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace sigcalc {
namespace {

using namespace expected;
using testing_support::SameSettings;
using testing_support::TerminalSession;
using testing_support::TerminalSetup;

// Digits as the display shows them: green, or plain where the terminal has no colours.
std::string Echo(std::string_view digits, bool coloured = true)
{
    std::string shown;
    for (const char digit : digits) {
        shown += coloured ? "\x1b[32m" : "";
        shown += digit;
        shown += coloured ? "\x1b[39m" : "";
    }
    return shown;
}

std::string Signature(std::string_view value) { return "  SIGNATURE:" + std::string(value) + "\n\r"; }

class TerminalRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.WaitForRawMode());
        ASSERT_EQ(session.ReadUntil(Introduction + NodePrompt), Introduction + NodePrompt);
    }

    void ExpectExitZeroAndTerminalAsBefore()
    {
        const auto status = session.WaitForExit();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
    }

    TerminalSession session;
};

TEST_F(TerminalRunTest, TerminalIsRawWhileRunning)
{
    const termios raw = session.CurrentSettings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must stay the break key";
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
}

// Input flags that would change the keys before the program sees them are off while it
// runs, whatever the terminal had: a character keeps its eighth bits and is one key, Enter
// arrives. They are back at the end.
TEST(TerminalInputFlagsTest, KeysArriveUnchangedWhateverTheTerminalHad)
{
    TerminalSession session({.inputFlagsOn = ISTRIP | IGNCR});
    ASSERT_TRUE(session.WaitForRawMode());
    ASSERT_EQ(session.ReadUntil(Introduction + NodePrompt), Introduction + NodePrompt);
    session.Type("1\xc3\xa9"
                 "1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt);
    session.Type("\x18");
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
}

// A terminal on standard input that is not the controlling one has no foreground job to
// wait for: it is made raw at once. With no controlling terminal, and standard error the
// same file as standard output, the digits are echoed nowhere.
TEST(TerminalNotControllingTest, IsRawWhileRunningAndRestoredAtTheEnd)
{
    TerminalSession session({.controlling = false});
    ASSERT_TRUE(session.WaitForRawMode());
    ASSERT_EQ(session.ReadUntil(Introduction + NodePrompt), Introduction + NodePrompt);
    session.Type("1\r1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt), TerminalPrompt + Signature("     16 0010h") + NodePrompt);
    session.Type("\x18");
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
}

// The digits are shown once, by the program; the Enter that ends the terminal entry not at all.
TEST_F(TerminalRunTest, EchoesDigitsOnceAndHidesTheEndingKey)
{
    session.Type("12");
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("12") + TerminalPrompt);
    session.Type("\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt), Signature("    204 00CCh") + NodePrompt);
    session.Type("\x18");
    EXPECT_EQ(session.ReadToEnd(), LineBreak);
    ExpectExitZeroAndTerminalAsBefore();
}

// The keys the terminal would take for itself (Ctrl+\ quit, Ctrl+V literal next, Ctrl+S and
// Ctrl+Q flow control) reach the program as keys and end entries unseen.
TEST_F(TerminalRunTest, LineDisciplineKeysAreOrdinaryKeys)
{
    session.Type("1\x1c"
                 "1\x16"
                 "2\x13"
                 "2\x11");
    EXPECT_EQ(session.ReadUntil(Signature("      4 0004h") + NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt + Echo("2") + TerminalPrompt +
            Echo("2") + Signature("      4 0004h") + NodePrompt);
    session.Type("\x18");
    EXPECT_EQ(session.ReadToEnd(), LineBreak);
    ExpectExitZeroAndTerminalAsBefore();
}

TEST_F(TerminalRunTest, ArrowKeyIsOneKey)
{
    session.Type("1\x1b[A");
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("1") + TerminalPrompt);
    session.Type("1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt), Echo("1") + Signature("     16 0010h") + NodePrompt);
    // Nothing of the arrow key's tail shows: what follows is only the quit's line break.
    session.Type("\x18");
    EXPECT_EQ(session.ReadToEnd(), LineBreak);
}

TEST_F(TerminalRunTest, LoneEscapeEndsEntryAfterShortWait)
{
    const auto typed = std::chrono::steady_clock::now();
    session.Type("5\x1b");
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("5") + TerminalPrompt);
    // Not before a tenth of a second has passed: until then the rest of a key may come.
    EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(100));
    session.Type("1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt), Echo("1") + Signature("     80 0050h") + NodePrompt);
}

// The short wait counts from the last byte that came: two Escapes typed together are two
// Escape keys once it is over, and a key typed after it is a key of its own, not Alt with
// the second Escape. The prompt shows only once the wait is over and both Escapes are taken,
// so the key typed after it comes after the wait.
TEST_F(TerminalRunTest, EscapesTypedTogetherAreTwoKeysOnceTheWaitIsOver)
{
    session.Type("1\x1b\x1b");
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("1") + TerminalPrompt);
    session.Type("5\r7\r");
    EXPECT_EQ(session.ReadUntil(Signature("     96 0060h") + NodePrompt),
        Signature("     28 001Ch") + NodePrompt + Echo("5") + TerminalPrompt + Echo("7") + Signature("     96 0060h") +
            NodePrompt);
}

// A signal during the short wait after a lone Escape neither starts the wait over nor
// makes it endless: continued again and again, the program still takes the Escape alone.
TEST_F(TerminalRunTest, SignalsDuringTheShortWaitDoNotLengthenIt)
{
    session.Type("1\x1b");
    const auto deadline = std::chrono::steady_clock::now() + testing_support::Deadline;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        session.Signal(SIGCONT);
        shown = session.Shows(TerminalPrompt, std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shown) << "the Escape was still held back while the signals came";
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("1") + TerminalPrompt);
    session.Type("5\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt), Echo("5") + Signature("     16 0010h") + NodePrompt);
}

TEST_F(TerminalRunTest, CtrlZClearsAndStartsOver)
{
    session.Type("1\r1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt);
    session.Type("\x1a");
    EXPECT_EQ(session.ReadUntil(NodePrompt), LineBreak + Introduction + NodePrompt);
    session.Type("1\r1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt);
}

TEST_F(TerminalRunTest, CtrlXAtTerminalPromptExitsZero)
{
    session.Type("7\r");
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("7") + TerminalPrompt);
    session.Type("\x18");
    EXPECT_EQ(session.ReadToEnd(), LineBreak);
    ExpectExitZeroAndTerminalAsBefore();
}

// A read of the terminal that fails (here: the program sent to the background, with
// SIGTTIN ignored) is told after the terminal is put back, with status 1.
TEST(TerminalInputFailureTest, RestoresTerminalThenTellsAndExitsOne)
{
    TerminalSession session({.ignoredSignals = {SIGTTIN}});
    ASSERT_TRUE(session.WaitForRawMode());
    ASSERT_EQ(session.ReadUntil(Introduction + NodePrompt), Introduction + NodePrompt);
    ASSERT_TRUE(session.MoveProgramToBackground());
    // Wakes a read begun in the foreground; the next one fails.
    session.Type("1");
    const std::string shown = "sigcalc: cannot read standard input: Input/output error\r\n";
    const std::string all = session.ReadUntil(shown);
    EXPECT_EQ(all.substr(all.size() - std::min(all.size(), shown.size())), shown);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
}

// The echo's colour codes go out only where the terminal type says it shows colours.
struct TerminalTypeCase {
    const char* name;
    std::optional<std::string> term;
    bool coloured;
};
void PrintTo(const TerminalTypeCase& row, std::ostream* out) { *out << row.name; }

class TerminalTypeTest : public testing::TestWithParam<TerminalTypeCase> {};

TEST_P(TerminalTypeTest, EchoIsGreenOnlyWhereTheTerminalShowsColours)
{
    const TerminalTypeCase& row = GetParam();
    TerminalSession session({.term = row.term});
    ASSERT_TRUE(session.WaitForRawMode());
    ASSERT_EQ(session.ReadUntil(Introduction + NodePrompt), Introduction + NodePrompt);
    session.Type("1\r2\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1", row.coloured) + TerminalPrompt + Echo("2", row.coloured) + Signature("     20 0014h") + NodePrompt);
    session.Type("\x18");
    EXPECT_EQ(session.ReadToEnd(), LineBreak);
}

const TerminalTypeCase TerminalTypeCases[] = {
    {"Xterm", "xterm", true},
    {"Linux", "linux", true},
    {"Dumb", "dumb", false},
    {"Empty", "", false},
    {"Unset", std::nullopt, false},
};
INSTANTIATE_TEST_SUITE_P(TerminalTypes, TerminalTypeTest, testing::ValuesIn(TerminalTypeCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Killed while waiting for a key, the program still puts the terminal back, then dies of
// the signal. Ctrl+C comes from the terminal itself.
struct SignalCase {
    const char* name;
    int signalNumber;
    bool typed;
};
void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.name; }

class TerminalSignalTest : public TerminalRunTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignalTest, RestoresTerminalAndDiesOfTheSignal)
{
    const SignalCase& row = GetParam();
    session.Type("3");
    EXPECT_EQ(session.ReadUntil(Echo("3")), Echo("3"));
    if (row.typed) session.Type("\x03");
    else session.Signal(row.signalNumber);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signalNumber) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
}

// Every signal whose default action ends the process.
const SignalCase SignalCases[] = {
    {"CtrlC", SIGINT, true},
    {"Interrupt", SIGINT, false},
    {"Terminate", SIGTERM, false},
    {"HangUp", SIGHUP, false},
    {"Quit", SIGQUIT, false},
    {"IllegalInstruction", SIGILL, false},
    {"Trap", SIGTRAP, false},
    {"Abort", SIGABRT, false},
    {"BusError", SIGBUS, false},
    {"ArithmeticError", SIGFPE, false},
    {"SegmentationFault", SIGSEGV, false},
    {"BrokenPipe", SIGPIPE, false},
    {"User1", SIGUSR1, false},
    {"User2", SIGUSR2, false},
    {"Alarm", SIGALRM, false},
    {"CpuTimeLimit", SIGXCPU, false},
    {"FileSizeLimit", SIGXFSZ, false},
    {"VirtualTimer", SIGVTALRM, false},
    {"ProfilingTimer", SIGPROF, false},
    {"Poll", SIGPOLL, false},
    {"BadSystemCall", SIGSYS, false},
#ifdef SIGSTKFLT
    {"StackFault", SIGSTKFLT, false},
#endif
#ifdef SIGPWR
    {"PowerFailure", SIGPWR, false},
#endif
    {"FirstRealTime", SIGRTMIN, false},
    {"LastRealTime", SIGRTMAX, false},
};
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalTest, testing::ValuesIn(SignalCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Stopped from outside, the program leaves the terminal as it found it; continued, it is
// raw again over the settings as they are then, which it leaves behind at the end.
class TerminalStopTest : public TerminalRunTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalStopTest, StopRestoresAndContinueEntersRawModeAgain)
{
    const SignalCase& row = GetParam();
    session.Signal(row.signalNumber);
    const auto stopped = session.WaitForStop();
    ASSERT_TRUE(stopped.has_value()) << "not stopped";
    ASSERT_TRUE(WIFSTOPPED(*stopped) && WSTOPSIG(*stopped) == row.signalNumber) << "wait status " << *stopped;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));

    termios changedWhileStopped = session.CurrentSettings();
    changedWhileStopped.c_cc[VERASE] = changedWhileStopped.c_cc[VERASE] == 0x08 ? 0x7F : 0x08;
    session.ChangeSettings(changedWhileStopped);
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitForRawMode());

    // Shown once, by the program alone; Ctrl+Z clears instead of suspending.
    session.Type("1");
    EXPECT_EQ(session.ReadUntil(Echo("1")), Echo("1"));
    session.Type("\x1a");
    EXPECT_EQ(session.ReadUntil(NodePrompt), LineBreak + Introduction + NodePrompt);
    session.Type("1\r1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt);

    // Stopped again: the handler is there for the second stop too.
    session.Signal(row.signalNumber);
    const auto stoppedAgain = session.WaitForStop();
    ASSERT_TRUE(stoppedAgain.has_value()) << "not stopped again";
    ASSERT_TRUE(WIFSTOPPED(*stoppedAgain) && WSTOPSIG(*stoppedAgain) == row.signalNumber)
        << "wait status " << *stoppedAgain;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), changedWhileStopped));
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitForRawMode());

    session.Type("\x18");
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), changedWhileStopped));
}

const SignalCase StopCases[] = {
    {"TerminalStop", SIGTSTP, false},
    {"BackgroundRead", SIGTTIN, false},
    {"BackgroundWrite", SIGTTOU, false},
};
INSTANTIATE_TEST_SUITE_P(Stops, TerminalStopTest, testing::ValuesIn(StopCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Keys typed while the program is stopped wait in the terminal (which echoes them, being
// restored) and count once the program is continued: making it raw again drops none.
TEST_F(TerminalRunTest, KeysTypedWhileStoppedCountWhenContinued)
{
    session.Signal(SIGTSTP);
    ASSERT_TRUE(session.WaitForStop().has_value()) << "not stopped";
    session.Type("12");
    // Echoed by the terminal itself: the keys are in its input queue now.
    ASSERT_EQ(session.ReadUntil("12"), "12");
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitForRawMode());
    EXPECT_EQ(session.ReadUntil(TerminalPrompt), Echo("12") + TerminalPrompt);
    session.Type("\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt), Signature("    204 00CCh") + NodePrompt);
    session.Type("\x18");
    ExpectExitZeroAndTerminalAsBefore();
}

// Stopped by SIGSTOP, which no handler sees, and the terminal reset meanwhile (as a shell
// does for itself): continued, the program makes it raw again.
TEST_F(TerminalRunTest, ContinueAfterUncatchableStopEntersRawModeAgain)
{
    session.Signal(SIGSTOP);
    ASSERT_TRUE(session.WaitForStop().has_value()) << "not stopped";
    session.ChangeSettings(session.SettingsBefore());
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitForRawMode());
    session.Type("1\r1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt);
    session.Type("\x18");
    ExpectExitZeroAndTerminalAsBefore();
}

// Signals ignored by whoever started the program stay ignored: it neither ends nor stops.
TEST(TerminalIgnoredSignalTest, SignalsIgnoredAtStartStayIgnored)
{
    const std::vector<int> ignored = {SIGTERM, SIGUSR1, SIGTSTP, SIGTTIN};
    TerminalSession session({.ignoredSignals = ignored});
    ASSERT_TRUE(session.WaitForRawMode());
    ASSERT_EQ(session.ReadUntil(Introduction + NodePrompt), Introduction + NodePrompt);
    for (const int signalNumber : ignored) session.Signal(signalNumber);
    session.Type("1\r1\r");
    EXPECT_EQ(session.ReadUntil(NodePrompt),
        Echo("1") + TerminalPrompt + Echo("1") + Signature("     16 0010h") + NodePrompt);
    session.Type("\x18");
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
}

// A standard stream that fails: the terminal is restored before the message, which therefore
// reaches the screen with the terminal's own CR before the LF. A standard descriptor closed by
// whoever started the program stays closed: the terminal opened for the echo never takes its
// place, so a failure told on a closed standard error reaches no screen.
struct StreamFailureCase {
    const char* name;
    TerminalSetup setup;
    std::string shown;
};
void PrintTo(const StreamFailureCase& row, std::ostream* out) { *out << row.name; }

class TerminalStreamFailureTest : public testing::TestWithParam<StreamFailureCase> {};

TEST_P(TerminalStreamFailureTest, RestoresTerminalThenTellsAndExitsOne)
{
    const StreamFailureCase& row = GetParam();
    TerminalSession session(row.setup);
    EXPECT_EQ(session.ReadToEnd(), row.shown);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
}

// Text as a terminal that is not raw shows it: its output processing turns each LF into CR LF.
std::string AsShownCooked(std::string_view text)
{
    std::string shown;
    for (const char character : text) shown += character == '\n' ? "\r\n" : std::string(1, character);
    return shown;
}

const std::string CannotWrite = "sigcalc: cannot write to standard output: ";
const StreamFailureCase StreamFailureCases[] = {
    {"DeviceFull", {.standardOutputFile = "/dev/full"}, CannotWrite + "No space left on device\r\n"},
    {"Closed", {.standardOutputClosed = true}, CannotWrite + "Bad file descriptor\r\n"},
    // The terminal opens as descriptor 2.
    {"ErrorClosedOutputFull", {.standardOutputFile = "/dev/full", .standardErrorClosed = true}, ""},
    // The terminal opens as descriptor 0, and 2 is free too; with no terminal on the input
    // nothing is made raw.
    {"InputAndErrorClosed", {.standardInputClosed = true, .standardErrorClosed = true},
        AsShownCooked(Introduction + NodePrompt)},
};
INSTANTIATE_TEST_SUITE_P(StreamFailures, TerminalStreamFailureTest, testing::ValuesIn(StreamFailureCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Standard output to a file: the file holds the texts alone, the terminal the echo alone.
TEST(TerminalRedirectedOutputTest, EchoStaysOffStandardOutput)
{
    const std::string outputFile = testing::TempDir() + "sigcalc_output_" + std::to_string(getpid());
    {
        TerminalSession session({.standardOutputFile = outputFile});
        ASSERT_TRUE(session.WaitForRawMode());
        session.Type("1\r1\r\x18");
        const auto status = session.WaitForExit();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_EQ(session.ReadToEnd(), Echo("11"));
        EXPECT_TRUE(SameSettings(session.CurrentSettings(), session.SettingsBefore()));
    }
    EXPECT_EQ(torwick::testing::FileBytes(outputFile), Introduction + Lines({"     16 0010h"}) + QuitAtNode);
    std::remove(outputFile.c_str());
}

}  // namespace
}  // namespace sigcalc
