// The built program scripted through pipes, without a terminal: keys by their structure
// alone, the echo on standard error, end of input as Ctrl+X.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "ExpectedOutput.h"
#include "ProgramRun.h"

namespace sigcalc {
namespace {

using namespace expected;
using testing_support::ErrorStream;
using testing_support::RunThroughPipes;

bool ExitedZero(const std::optional<int>& status)
{
    return status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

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
};
INSTANTIATE_TEST_SUITE_P(Scripts, PipeRunTest, testing::ValuesIn(ScriptCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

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

// With standard error on standard output and no terminal, the echo has nowhere to go but
// standard output, and so goes nowhere.
TEST(PipeRunSharedErrorTest, EchoNeverReachesStandardOutput)
{
    const auto result = RunThroughPipes("1\r1\r", ErrorStream::SameAsOutput);
    EXPECT_TRUE(ExitedZero(result.waitStatus));
    EXPECT_EQ(result.standardOutput, Introduction + Lines({"     16 0010h"}) + QuitAtNode);
}

}  // namespace
}  // namespace sigcalc
