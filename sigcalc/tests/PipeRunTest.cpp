// The built program scripted through pipes, without a terminal: keys by their structure
// alone, the echo on standard error, end of input as Ctrl+X; outputs that fail, and the
// command line.

#include "ExpectedOutput.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace sigcalc {
namespace {

using namespace expected;
using testing_support::PipeRunResult;
using testing_support::PipeSetup;
using testing_support::RunThroughPipes;
using testing_support::Sink;

bool ExitedWith(const std::optional<int>& status, int exitStatus)
{
    return status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == exitStatus;
}

bool ExitedZero(const std::optional<int>& status) { return ExitedWith(status, 0); }

struct ScriptCase {
    const char* name;
    std::string input;
    std::string standardOutput;
    std::string echo;
};
void PrintTo(const ScriptCase& row, std::ostream* out) { *out << row.name; }

class PipeRunTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(PipeRunTest, WritesExactBytesAndExitsZero)
{
    const ScriptCase& row = GetParam();
    const auto result = RunThroughPipes(row.input);
    EXPECT_TRUE(ExitedZero(result.waitStatus));
    EXPECT_EQ(result.standardOutput, row.standardOutput);
    EXPECT_EQ(result.standardError, row.echo);
}

const ScriptCase ScriptCases[] = {
    {"CtrlXQuits", "1\r1\r2\r2\r\x18", Introduction + Lines({"     16 0010h", "      4 0004h"}) + QuitAtNode, "1122"},
    {"EndOfInputQuits", "1\r1\r2\r2\r", Introduction + Lines({"     16 0010h", "      4 0004h"}) + QuitAtNode, "1122"},
    {"EmptyInput", "", Introduction + QuitAtNode, ""},
    {"EndOfInputAtTerminalPrompt", "1\r2", Introduction + NodePrompt + TerminalPrompt + LineBreak, "12"},
    {"CtrlZClears",
        "1\r1\r\x1a"
        "1\r1\r",
        Introduction + Lines({"     16 0010h"}) + NodePrompt + LineBreak + Introduction + Lines({"     16 0010h"}) +
            QuitAtNode,
        "1111"},
    {"ArrowIsOneKey", "1\x1b[A1\r", Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
    {"AltDigitIsOneOtherKey",
        "1\r\x1b"
        "1",
        Introduction + Lines({"     28 001Ch"}) + QuitAtNode, "1"},
    {"CharacterIsOneKey",
        "1\xc3\xa9"
        "1\xe2\x82\xac",
        Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
    {"LoneEscapeAtEndOfInput", "1\r1\x1b", Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
    {"EscapeTwiceIsTwoKeys", "1\x1b\x1b", Introduction + Lines({"     28 001Ch"}) + QuitAtNode, "1"},
    // Longer than the input buffer, and still one key that ends the terminal entry.
    {"LongEscapeSequenceIsOneKey", "1\r\x1b[" + std::string(70000, '1') + "A1\r1\r",
        Introduction + Lines({"     28 001Ch", "     40 0028h"}) + QuitAtNode, "111"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, PipeRunTest, testing::ValuesIn(ScriptCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// The keys do not depend on how the input arrives: in one write, or in two with the rest
// sent only once the program has read the first and waits for more (on a pipe, however
// long the gap, nothing is timed).
struct SplitDeliveryCase {
    const char* name;
    std::string input;
    std::size_t firstPiece;
    std::string standardOutput;
};
void PrintTo(const SplitDeliveryCase& row, std::ostream* out) { *out << row.name; }

class PipeRunSplitDeliveryTest : public testing::TestWithParam<SplitDeliveryCase> {};

TEST_P(PipeRunSplitDeliveryTest, SameOutputAsInOneWrite)
{
    const SplitDeliveryCase& row = GetParam();
    const auto whole = RunThroughPipes(row.input);
    EXPECT_TRUE(ExitedZero(whole.waitStatus));
    EXPECT_EQ(whole.standardOutput, row.standardOutput);
    const auto split = RunThroughPipes(row.input, {.firstPiece = row.firstPiece});
    EXPECT_TRUE(ExitedZero(split.waitStatus));
    EXPECT_EQ(split.standardOutput, whole.standardOutput);
    EXPECT_EQ(split.standardError, whole.standardError);
}

const std::string FortyParameters(40, '1');

const SplitDeliveryCase SplitDeliveryCases[] = {
    // The blank is an intermediate byte: the 5 after it is out of place and ends the
    // sequence, as an empty node entry; 5 is the terminal.
    {"IntermediateByteBeforeTheCut", "\x1b[" + FortyParameters + " 5\r5\r\x18", 43,
        Introduction + Lines({"      0 0000h"}) + NodePrompt + TerminalPrompt + LineBreak},
    {"CutAmongLongParameters", "\x1b[" + FortyParameters + " 5\r5\r\x18", 20,
        Introduction + Lines({"      0 0000h"}) + NodePrompt + TerminalPrompt + LineBreak},
    {"CutAfterEscape", "1\x1b[A1\r\x18", 2, Introduction + Lines({"     16 0010h"}) + QuitAtNode},
    {"CutAfterIntroducer", "1\x1b[A1\r\x18", 3, Introduction + Lines({"     16 0010h"}) + QuitAtNode},
    {"CutInsideKeypadDigit", "\x1bOq\r1\r\x18", 2, Introduction + Lines({"     16 0010h"}) + QuitAtNode},
    {"CutInsideCharacter",
        "1\xe2\x82\xac"
        "1\r\x18",
        3, Introduction + Lines({"     16 0010h"}) + QuitAtNode},
    {"CutBetweenTwoEscapes", "1\x1b\x1b[A1\r\x18", 2, Introduction + Lines({"     16 0010h"}) + QuitAtNode},
};
INSTANTIATE_TEST_SUITE_P(Splits, PipeRunSplitDeliveryTest, testing::ValuesIn(SplitDeliveryCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// A read that fails is no end of the input: told, with status 1, after what was written.
TEST(PipeRunInputFailureTest, FailedReadIsToldAndExitsOne)
{
    const auto result = RunThroughPipes("", {.inputFile = "/"});
    EXPECT_TRUE(ExitedWith(result.waitStatus, 1)) << "wait status " << result.waitStatus.value_or(-1);
    EXPECT_EQ(result.standardOutput, Introduction + NodePrompt);
    EXPECT_EQ(result.standardError, "sigcalc: cannot read standard input: Is a directory\n");
}

// Keys cut by the edges of reads and of the input buffer still count once each: the same
// messages typed with other ending keys give the same output.
TEST(PipeRunLongScriptTest, KeysSpanningReadsCountOnce)
{
    std::string plain;
    std::string withSequences;
    for (int message = 0; message < 30000; ++message) {
        plain += "1\r1\r";
        withSequences += "1\x1b[1;5A1\xe2\x82\xac";
    }
    const auto expected = RunThroughPipes(plain);
    const auto result = RunThroughPipes(withSequences);
    EXPECT_TRUE(ExitedZero(result.waitStatus));
    EXPECT_EQ(result.standardOutput.size(), expected.standardOutput.size());
    EXPECT_TRUE(result.standardOutput == expected.standardOutput);
    EXPECT_EQ(result.standardError, std::string(60000, '1'));
}

// A standard output that whoever shares it left non-blocking, read slower than the program
// writes: once it is full the program waits until it takes more, as a blocking one makes
// it wait, and every byte arrives.
TEST(PipeRunNonBlockingOutputTest, FullOutputIsWaitedForAndEveryByteArrives)
{
    std::string input;
    for (int message = 0; message < 3000; ++message) input += "1\r1\r";
    const auto expected = RunThroughPipes(input);
    ASSERT_GT(expected.standardOutput.size(), 1u << 17) << "more than a pipe holds";
    const auto result = RunThroughPipes(input, {.standardOutput = Sink::SlowNonBlockingPipe});
    EXPECT_TRUE(ExitedZero(result.waitStatus)) << "wait status " << result.waitStatus.value_or(-1);
    EXPECT_EQ(result.standardOutput.size(), expected.standardOutput.size());
    EXPECT_TRUE(result.standardOutput == expected.standardOutput);
    const std::string_view error = result.standardError;
    EXPECT_TRUE(error == expected.standardError)
        << "standard error ends " << error.substr(error.size() - std::min<std::size_t>(error.size(), 80));
}

/* ======================= The locale's character set ======================= */

// A Latin-1 locale of the test's own, built once into a private folder (the machine may have
// none) and removed at the end. The folder is empty when it cannot be built.
class OwnLocale {
public:
    OwnLocale() : folder_(testing::TempDir() + "sigcalc_locales_" + std::to_string(getpid()))
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        const auto run = torwick::testing::RunToItsEnd({
            .path = "/usr/bin/localedef",
            .name = "localedef",
            .arguments = {"--no-archive", "-i", "C", "-f", "ISO-8859-1", folder_ + "/C.ISO-8859-1"},
            .environment = environ,
            .deadline = testing_support::Deadline,
        });
        built_ = run.waitStatus && WIFEXITED(*run.waitStatus) && WEXITSTATUS(*run.waitStatus) == 0;
    }
    ~OwnLocale()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    OwnLocale(const OwnLocale&) = delete;
    OwnLocale& operator=(const OwnLocale&) = delete;

    std::string Folder() const { return built_ ? folder_ : std::string(); }

private:
    std::string folder_;
    bool built_ = false;
};

std::string OwnLocaleFolder()
{
    static const OwnLocale locale;
    return locale.Folder();
}

// The same bytes, C3 A9, are one key in UTF-8 (e-acute) and two in Latin-1 ("A-tilde" and
// the copyright sign): there the first ends the node entry and the second the terminal
// entry, and the "1" and Enter after them make a message of their own.
struct LocaleCase {
    const char* name;
    std::vector<std::string> environment;
    bool ownLocale;
    std::string standardOutput;
};
void PrintTo(const LocaleCase& row, std::ostream* out) { *out << row.name; }

class PipeRunLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(PipeRunLocaleTest, CharactersAreKeysAsTheLocaleSays)
{
    const LocaleCase& row = GetParam();
    std::vector<std::string> environment = row.environment;
    if (row.ownLocale) {
        const std::string folder = OwnLocaleFolder();
        if (folder.empty()) GTEST_SKIP() << "no Latin-1 locale: localedef could not build one";
        environment.push_back("LOCPATH=" + folder);
    }
    const auto result = RunThroughPipes("1\xc3\xa9"
                                        "1\r",
        {.environment = environment});
    EXPECT_TRUE(ExitedZero(result.waitStatus));
    EXPECT_EQ(result.standardOutput, row.standardOutput);
    EXPECT_EQ(result.standardError, "11");
}

const std::string OneCharacter = Introduction + Lines({"     16 0010h"}) + QuitAtNode;
const std::string TwoCharacters = Introduction + Lines({"     28 001Ch"}) + NodePrompt + TerminalPrompt + LineBreak;

const LocaleCase LocaleCases[] = {
    {"Utf8", {"LC_ALL=C.UTF-8"}, false, OneCharacter},
    {"C", {"LC_ALL=C"}, false, OneCharacter},
    {"Posix", {"LC_ALL=POSIX"}, false, OneCharacter},
    {"NoLocaleSet", {"LC_ALL=", "LC_CTYPE=", "LANG="}, false, OneCharacter},
    {"UnknownLocale", {"LC_ALL=xx_XX.ISO-8859-1"}, false, OneCharacter},
    {"Latin1", {"LC_ALL=C.ISO-8859-1"}, true, TwoCharacters},
    {"Latin1CharacterTypeOnly", {"LC_ALL=", "LC_CTYPE=C.ISO-8859-1", "LANG=C.UTF-8"}, true, TwoCharacters},
    {"Latin1Language", {"LC_ALL=", "LC_CTYPE=", "LANG=C.ISO-8859-1"}, true, TwoCharacters},
    {"Latin1ButCharacterTypeC", {"LC_ALL=", "LC_CTYPE=C", "LANG=C.ISO-8859-1"}, true, OneCharacter},
};
INSTANTIATE_TEST_SUITE_P(Locales, PipeRunLocaleTest, testing::ValuesIn(LocaleCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// With standard error on standard output and no terminal, the echo has nowhere to go but
// standard output, and so goes nowhere.
TEST(PipeRunSharedErrorTest, EchoNeverReachesStandardOutput)
{
    const auto result = RunThroughPipes("1\r1\r", {.standardError = Sink::SameAsOutput});
    EXPECT_TRUE(ExitedZero(result.waitStatus));
    EXPECT_EQ(result.standardOutput, Introduction + Lines({"     16 0010h"}) + QuitAtNode);
}

// Without a controlling terminal the echo goes to standard error, a terminal too (in
// green or not, as TERM says); only /dev/null is taken as nowhere.
TEST(PipeRunEchoOnTerminalTest, EchoReachesAStandardErrorThatIsATerminal)
{
    const auto result = RunThroughPipes("1\r1\r2\r2\r", {.standardError = Sink::Terminal});
    EXPECT_TRUE(ExitedZero(result.waitStatus));
    EXPECT_EQ(result.standardOutput, Introduction + Lines({"     16 0010h", "      4 0004h"}) + QuitAtNode);
    std::string digits = result.standardError;
    for (const std::string_view colour : {"\x1b[32m", "\x1b[39m"})
        for (auto at = digits.find(colour); at != std::string::npos; at = digits.find(colour))
            digits.erase(at, colour.size());
    EXPECT_EQ(digits, "1122");
}

// The echo is for the eye only: where it cannot be written the run goes on unchanged.
struct EchoSinkCase {
    const char* name;
    Sink standardError;
};
void PrintTo(const EchoSinkCase& row, std::ostream* out) { *out << row.name; }

class PipeRunEchoFailureTest : public testing::TestWithParam<EchoSinkCase> {};

TEST_P(PipeRunEchoFailureTest, FailedEchoIsNoError)
{
    const auto result = RunThroughPipes("1\r1\r2\r2\r", {.standardError = GetParam().standardError});
    EXPECT_TRUE(ExitedZero(result.waitStatus)) << "wait status " << result.waitStatus.value_or(-1);
    EXPECT_EQ(result.standardOutput, Introduction + Lines({"     16 0010h", "      4 0004h"}) + QuitAtNode);
}

const EchoSinkCase EchoSinkCases[] = {
    {"DeviceFull", Sink::DevFull},
    {"NobodyReads", Sink::BrokenPipe},
    {"Closed", Sink::Closed},
};
INSTANTIATE_TEST_SUITE_P(EchoSinks, PipeRunEchoFailureTest, testing::ValuesIn(EchoSinkCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Standard output that cannot be written: one line on standard error and status 1.
struct OutputFailureCase {
    const char* name;
    PipeSetup setup;
    std::string reason;
};
void PrintTo(const OutputFailureCase& row, std::ostream* out) { *out << row.name; }

class PipeRunOutputFailureTest : public testing::TestWithParam<OutputFailureCase> {};

TEST_P(PipeRunOutputFailureTest, TellsAndExitsOne)
{
    const OutputFailureCase& row = GetParam();
    const auto result = RunThroughPipes("1\r1\r", row.setup);
    EXPECT_TRUE(ExitedWith(result.waitStatus, 1)) << "wait status " << result.waitStatus.value_or(-1);
    EXPECT_EQ(result.standardError, "sigcalc: cannot write to standard output: " + row.reason + "\n");
}

const OutputFailureCase OutputFailureCases[] = {
    {"DeviceFull", {.standardOutput = Sink::DevFull}, "No space left on device"},
    {"Closed", {.standardOutput = Sink::Closed}, "Bad file descriptor"},
    // Only where SIGPIPE was ignored at start; else the signal ends the program.
    {"NobodyReadsSigpipeIgnored", {.standardOutput = Sink::BrokenPipe, .sigpipeIgnored = true}, "Broken pipe"},
    {"HelpToDeviceFull", {.arguments = {"--help"}, .standardOutput = Sink::DevFull}, "No space left on device"},
    {"VersionToClosed", {.arguments = {"--version"}, .standardOutput = Sink::Closed}, "Bad file descriptor"},
};
INSTANTIATE_TEST_SUITE_P(OutputFailures, PipeRunOutputFailureTest, testing::ValuesIn(OutputFailureCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Told to a standard error that nobody reads, the failure still ends with status 1, not
// by SIGPIPE.
struct UnreadReportCase {
    const char* name;
    std::vector<std::string> arguments;
};
void PrintTo(const UnreadReportCase& row, std::ostream* out) { *out << row.name; }

class PipeRunUnreadReportTest : public testing::TestWithParam<UnreadReportCase> {};

TEST_P(PipeRunUnreadReportTest, ExitsOne)
{
    const auto result = RunThroughPipes("1\r1\r",
        {.arguments = GetParam().arguments, .standardOutput = Sink::DevFull, .standardError = Sink::BrokenPipe});
    EXPECT_TRUE(ExitedWith(result.waitStatus, 1)) << "wait status " << result.waitStatus.value_or(-1);
}

const UnreadReportCase UnreadReportCases[] = {
    {"Dialogue", {}},
    {"Help", {"--help"}},
};
INSTANTIATE_TEST_SUITE_P(ReaderGone, PipeRunUnreadReportTest, testing::ValuesIn(UnreadReportCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(PipeRunBrokenPipeTest, ReaderGoneEndsByTheSignal)
{
    const auto result = RunThroughPipes("1\r1\r", {.standardOutput = Sink::BrokenPipe});
    ASSERT_TRUE(result.waitStatus.has_value());
    EXPECT_TRUE(WIFSIGNALED(*result.waitStatus) && WTERMSIG(*result.waitStatus) == SIGPIPE)
        << "wait status " << *result.waitStatus;
    EXPECT_EQ(result.standardError, "");
}

/* ======================= The command line ================================= */

const std::string Usage = "Usage: sigcalc [--help | -h | --version]\n"
                          "Computes the 16-bit signature of the active set of KOBRANT messages, typed newest\n"
                          "first, each as a destination node (1 to 32) and a destination terminal (1 to 4).\n"
                          "After each message the signature so far is printed in decimal and hexadecimal.\n"
                          "\n"
                          "Keys: digits 0 to 9 make a number of up to two digits; any other key ends it.\n"
                          "  Ctrl+Z clears the signature and starts over; Ctrl+X quits.\n"
                          "\n"
                          "The texts and signature lines go to standard output. The digits typed are echoed\n"
                          "on the controlling terminal, else on standard error unless that is standard\n"
                          "output, else nowhere; in green where that is a terminal and TERM is set and\n"
                          "not \"dumb\". Keys may also come from a file or a pipe; the end of the input\n"
                          "quits.\n"
                          "\n"
                          "Exit status: 0 after Ctrl+X or the end of the input, 1 when standard output\n"
                          "cannot be written or standard input cannot be read, 2 for a wrong argument\n"
                          "or more than one.\n";

// Answered at once, without a look at the keys waiting on standard input.
TEST(PipeRunArgumentsTest, HelpAndVersionAnswerWithoutTheDialogue)
{
    const PipeRunResult help = RunThroughPipes("1\r1\r", {.arguments = {"--help"}});
    EXPECT_TRUE(ExitedZero(help.waitStatus));
    EXPECT_EQ(help.standardOutput, Usage);
    EXPECT_EQ(help.standardError, "");

    const PipeRunResult shortHelp = RunThroughPipes("1\r1\r", {.arguments = {"-h"}});
    EXPECT_TRUE(ExitedZero(shortHelp.waitStatus));
    EXPECT_EQ(shortHelp.standardOutput, help.standardOutput);

    const PipeRunResult version = RunThroughPipes("1\r1\r", {.arguments = {"--version"}});
    EXPECT_TRUE(ExitedZero(version.waitStatus));
    EXPECT_EQ(version.standardOutput, "sigcalc " SIGCALC_VERSION "\n");
    EXPECT_EQ(version.standardError, "");
}

struct WrongArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string named;
};
void PrintTo(const WrongArgumentCase& row, std::ostream* out) { *out << row.name; }

class PipeRunWrongArgumentTest : public testing::TestWithParam<WrongArgumentCase> {};

// Two lines: what was wrong, and where the usage is.
TEST_P(PipeRunWrongArgumentTest, NamesItPointsToTheHelpAndExitsTwo)
{
    const WrongArgumentCase& row = GetParam();
    const PipeRunResult result = RunThroughPipes("1\r1\r", {.arguments = row.arguments});
    EXPECT_TRUE(ExitedWith(result.waitStatus, 2)) << "wait status " << result.waitStatus.value_or(-1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "sigcalc: unexpected argument '" + row.named + "'\nTry 'sigcalc --help'.\n");
}

const WrongArgumentCase WrongArgumentCases[] = {
    {"Word", {"keys.txt"}, "keys.txt"},
    {"UnknownOption", {"-x"}, "-x"},
    {"Empty", {""}, ""},
    {"AfterHelp", {"--help", "--verbose"}, "--verbose"},
    {"BeforeVersion", {"-v", "--version"}, "-v"},
    // One option at most: a second is refused, however good it is on its own.
    {"VersionAfterHelp", {"--help", "--version"}, "--version"},
    {"HelpAfterVersion", {"--version", "-h"}, "-h"},
    {"HelpTwice", {"-h", "-h"}, "-h"},
    {"ThirdArgument", {"--version", "--version", "x"}, "--version"},
};
INSTANTIATE_TEST_SUITE_P(Arguments, PipeRunWrongArgumentTest, testing::ValuesIn(WrongArgumentCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

}  // namespace
}  // namespace sigcalc
