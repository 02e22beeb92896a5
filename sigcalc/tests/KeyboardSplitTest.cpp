// The keyboard buffer over a pipe: keys of every shape, short and long, are the same
// whether their bytes come in one write or split in two at any place, the rest written
// only once the reader has taken all of the first part and sits in a read for more.

#include "Keyboard.h"
#include "WaitingCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sigcalc {
namespace {

using Clock = std::chrono::steady_clock;
// Generous: waited for in full only when a read fails.
constexpr auto Deadline = std::chrono::seconds(60);

// True while the thread `reader` of this process waits in a read of `fd`, or, on a
// descriptor that does not block, in a poll (whose first argument names no descriptor).
bool WaitsForInput(pid_t reader, int fd, bool nonBlocking)
{
    const std::optional<testing_support::WaitingCall> call = testing_support::CallWaitedIn(reader);
    return call && (nonBlocking ? testing_support::IsPoll(*call) : testing_support::IsReadOf(*call, fd));
}

// The next key, or nothing at the end of the input.
std::optional<KeyCode> NextKey(KeyboardInput& keyboard)
{
    while (!keyboard.AtEnd()) {
        if (const auto key = keyboard.TakeKey()) return key;
        keyboard.WaitForBytes();
    }
    return std::nullopt;
}

// Every key from here to the end of the input.
std::vector<KeyCode> KeysToTheEnd(KeyboardInput& keyboard)
{
    std::vector<KeyCode> keys;
    while (const auto key = NextKey(keyboard)) keys.push_back(*key);
    return keys;
}

// The keys the keyboard hands out of `input` on a pipe: the first `firstPiece` bytes at
// once, the rest (if any) once the reader waits in a read with the pipe empty. A reader
// that timed its wait on a pipe would be in poll, not read, and take the key as it stands.
// A read end left non-blocking (by whoever shares it) makes the reader wait in poll instead.
std::vector<KeyCode> KeysOnPipe(std::string_view input, std::size_t firstPiece, bool nonBlocking = false)
{
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)), 0);
    const int readEnd = ends[0];
    int writeEnd = ends[1];
    fcntl(writeEnd, F_SETFL, 0);
    EXPECT_EQ(write(writeEnd, input.data(), firstPiece), static_cast<ssize_t>(firstPiece));
    const pid_t reader = gettid();
    std::thread writer([&] {
        const std::string_view rest = input.substr(firstPiece);
        const auto deadline = Clock::now() + Deadline;
        while (!rest.empty() && !(testing_support::PipeEmpty(readEnd) && WaitsForInput(reader, readEnd, nonBlocking))) {
            if (Clock::now() >= deadline) {
                ADD_FAILURE() << "the reader never waited for the rest";
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(write(writeEnd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        close(writeEnd);
    });
    const auto keyboard = std::make_unique<KeyboardInput>(readEnd, false);
    std::vector<KeyCode> keys = KeysToTheEnd(*keyboard);
    writer.join();
    EXPECT_EQ(keyboard->ReadError(), 0);
    close(readEnd);
    return keys;
}

struct ShapeCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const ShapeCase& row, std::ostream* out) { *out << row.name; }

class KeyboardSplitTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(KeyboardSplitTest, SameKeysHoweverTheBytesArrive)
{
    // A digit and Enter after the key show where it ended.
    const std::string input = GetParam().bytes + "5\r";
    const std::vector<KeyCode> whole = KeysOnPipe(input, input.size());
    ASSERT_GE(whole.size(), 3u);
    for (std::size_t split = 1; split < input.size(); ++split)
        EXPECT_EQ(KeysOnPipe(input, split), whole) << "split at " << split;
}

const std::string Long(std::size_t count, char byte) { return std::string(count, byte); }

const ShapeCase Shapes[] = {
    {"Arrow", "\x1b[A"},
    {"ArrowWithModifier", "\x1b[1;5A"},
    {"LongParameters", "\x1b[" + Long(40, '1') + "A"},
    {"ParametersAndIntermediate", "\x1b[1 q"},
    {"LongParametersAndIntermediate", "\x1b[" + Long(40, '1') + " q"},
    {"IntermediateThenParameter", "\x1b[1 "},
    {"LongParametersIntermediateThenParameter", "\x1b[" + Long(40, '1') + " "},
    {"LongIntermediates", "\x1b[" + Long(40, ' ') + "A"},
    {"CutByControlByte", "\x1b[12\t"},
    {"LongCutByControlByte", "\x1b[" + Long(40, '2') + "\t"},
    {"TildeKey", "\x1b[15;2~"},
    {"KeypadDigit", "\x1bOq"},
    {"KeypadWithParameter", "\x1bO1q"},
    {"AltArrow", "\x1b\x1b[A"},
    {"AltLongSequence", "\x1b\x1b[" + Long(40, ';') + "B"},
    {"EscapeTwice",
        "\x1b\x1b"
        "a"},
    {"ConsoleFunctionKey", "\x1b[[A"},
    {"ConsoleIntroducerCut", "\x1b[[1"},
    {"FourByteCharacter", "\xf0\x9f\x98\x80"},
    {"AltCharacter", "\x1b\xc3\xa9"},
    {"CharacterCut", "\xe2\x82"},
};
INSTANTIATE_TEST_SUITE_P(Shapes, KeyboardSplitTest, testing::ValuesIn(Shapes),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// A read that finds a non-blocking input empty is no end of the input: the keyboard waits
// for the rest.
TEST(KeyboardNonBlockingTest, EmptyNonBlockingInputWaitsForTheRest)
{
    const std::string input = "1\x1b[A5\r";
    const std::vector<KeyCode> whole = KeysOnPipe(input, input.size());
    ASSERT_EQ(whole.size(), 4u);
    for (const std::size_t split : {1u, 2u, 4u})
        EXPECT_EQ(KeysOnPipe(input, split, true), whole) << "split at " << split;
}

// On a terminal a key begun gets a short wait for its rest, every time: once a lone Escape
// has been taken as it stands, the next Escape still waits, and with its rest it is one key.
TEST(KeyboardTerminalTest, EachKeyBegunWaitsForItsRestAfterOneTakenAsItStands)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const auto keyboard = std::make_unique<KeyboardInput>(ends[0], true);
    const auto send = [&ends](std::string_view bytes) {
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };

    // Nothing follows: after the short wait the Escape is the Escape key.
    send("\x1b");
    EXPECT_EQ(NextKey(*keyboard), std::optional<KeyCode>(0x011B));

    // Read alone, this Escape is only begun; its rest is there before the short wait.
    send("\x1b");
    EXPECT_EQ(keyboard->TakeKey(), std::nullopt);
    keyboard->WaitForBytes();
    EXPECT_EQ(keyboard->TakeKey(), std::nullopt) << "taken as it stands without a wait";
    send("[A");
    close(ends[1]);
    EXPECT_EQ(NextKey(*keyboard), std::optional<KeyCode>(0x4800));
    EXPECT_EQ(NextKey(*keyboard), std::nullopt);
    EXPECT_EQ(keyboard->ReadError(), 0);
    close(ends[0]);
}

// The short wait counts from the last bytes that came, whatever they hold: two Escapes that
// came together are both the Escape key once it is over, with no second wait for the
// second, so a key typed after it starts afresh. Ends at once if the second waits again.
TEST(KeyboardTerminalTest, EscapesThatCameTogetherAllCountAfterOneWait)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const auto keyboard = std::make_unique<KeyboardInput>(ends[0], true);
    ASSERT_EQ(write(ends[1], "\x1b\x1b", 2), 2);
    std::optional<KeyCode> first;
    while (!(first = keyboard->TakeKey())) keyboard->WaitForBytes();
    EXPECT_EQ(first, std::optional<KeyCode>(0x011B));
    // Had the second a wait of its own, the digit now there would join it as Alt+1.
    ASSERT_EQ(write(ends[1], "1", 1), 1);
    EXPECT_EQ(keyboard->TakeKey(), std::optional<KeyCode>(0x011B)) << "the second Escape waits again";
    close(ends[1]);
    EXPECT_EQ(KeysToTheEnd(*keyboard), std::vector<KeyCode>{0x0231});
    close(ends[0]);
}

}  // namespace
}  // namespace sigcalc
