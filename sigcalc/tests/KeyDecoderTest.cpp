// Bytes as terminals send them, to PC key codes: one key per key press.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KeyDecoder.h"

namespace sigcalc {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every key of `text`, decoded as bytes that more may follow; what is left undecided is
// reported as a trailing 0xFFFF.
std::vector<KeyCode> DecodeAll(std::string_view text)
{
    std::vector<KeyCode> keys;
    auto pending = Bytes(text);
    while (!pending.empty()) {
        const auto key = DecodeKey(pending, true);
        if (!key) {
            keys.push_back(0xFFFF);
            break;
        }
        keys.push_back(key->code);
        pending = pending.subspan(key->length);
    }
    return keys;
}

struct WholeKeysCase {
    const char* name;
    std::string_view bytes;
    std::vector<KeyCode> keys;
};
void PrintTo(const WholeKeysCase& row, std::ostream* out) { *out << row.name; }

class WholeKeysTest : public testing::TestWithParam<WholeKeysCase> {};

TEST_P(WholeKeysTest, DecodesEachKeyOnce) { EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().keys); }

const WholeKeysCase WholeKeyCases[] = {
    {"Digits", "0159", {0x0B30, 0x0231, 0x0635, 0x0A39}},
    {"Enter", "\r", {0x1C0D}},
    {"CtrlZ", "\x1a", {0x2C1A}},
    {"CtrlX", "\x18", {0x2D18}},
    {"OtherAsciiKeys", " a\n\x7f", {0x3920, 0x1E61, 0x1C0A, 0x0E08}},
    {"Arrow", "\x1b[A", {0x4800}},
    {"ArrowInCursorMode", "\x1bOD", {0x4B00}},
    {"ArrowWithModifier", "\x1b[1;5C", {0x4D00}},
    {"FunctionKeys", "\x1bOP\x1b[15~\x1b[24~", {0x3B00, 0x3F00, 0x8600}},
    {"ConsoleFunctionKey", "\x1b[[A", {0x3B00}},
    {"EditingKeys", "\x1b[2~\x1b[3~\x1b[5~", {0x5200, 0x5300, 0x4900}},
    {"UnknownSequence", "\x1b[200~", {UnmappedKey}},
    {"KeypadDigits", "\x1bOp\x1bOq\x1bOy", {0x5230, 0x4F31, 0x4939}},
    {"KeypadEnter", "\x1bOM", {0xE00D}},
    {"KeypadFinalAfterOtherBytesIsNoDigit", "\x1bO)p\x1bO1y\x1bO1;2q", {UnmappedKey, UnmappedKey, UnmappedKey}},
    {"Utf8Characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {UnmappedKey, UnmappedKey, UnmappedKey}},
    {"AltLetter",
        "\x1b"
        "a",
        {0x1E00}},
    {"AltDigitIsNoDigit",
        "\x1b"
        "1",
        {0x0200}},
    {"AltCtrlZIsNoClear", "\x1b\x1a", {0x2C00}},
    {"AltCharacter", "\x1b\xc3\xa9", {UnmappedKey}},
    {"AltArrow", "\x1b\x1b[A", {0x4800}},
    {"EscapeTwice",
        "\x1b\x1b"
        "1",
        {0x011B, 0x0200}},
    {"KeysInARow", "1\x1b[A2\r", {0x0231, 0x4800, 0x0332, 0x1C0D}},
    // A byte out of place ends what it interrupts and starts the next key.
    {"SequenceCutByEnter", "\x1b[1\r", {UnmappedKey, 0x1C0D}},
    {"IntroducerCutByEnter", "\x1b[\r", {0x1A00, 0x1C0D}},
    {"CharacterCutByDigit",
        "\xc3"
        "1",
        {UnmappedKey, 0x0231}},
    {"StrayContinuationByte",
        "\x80"
        "1",
        {UnmappedKey, 0x0231}},
    {"InvalidLeadByte", "\xff", {UnmappedKey}},
};
INSTANTIATE_TEST_SUITE_P(KeyDecoder, WholeKeysTest, testing::ValuesIn(WholeKeyCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// A beginning that more bytes could complete: undecided while they may come, one key as it
// stands once they cannot.
struct BegunKeyCase {
    const char* name;
    std::string_view bytes;
    KeyCode asItStands;
    std::size_t length;
};
void PrintTo(const BegunKeyCase& row, std::ostream* out) { *out << row.name; }

class BegunKeyTest : public testing::TestWithParam<BegunKeyCase> {};

TEST_P(BegunKeyTest, WaitsThenTakesBytesAsTheyStand)
{
    const BegunKeyCase& row = GetParam();
    EXPECT_FALSE(DecodeKey(Bytes(row.bytes), true).has_value());
    const auto key = DecodeKey(Bytes(row.bytes), false);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->code, row.asItStands);
    EXPECT_EQ(key->length, row.length);
}

const BegunKeyCase BegunKeyCases[] = {
    {"LoneEscape", "\x1b", 0x011B, 1},
    {"EscapeTwice", "\x1b\x1b", 0x011B, 1},
    {"AltBracket", "\x1b[", 0x1A00, 2},
    {"AltO", "\x1bO", 0x1800, 2},
    {"SequenceWithoutFinal", "\x1b[1;5", UnmappedKey, 5},
    {"ConsoleSequenceWithoutFinal", "\x1b[[", UnmappedKey, 3},
    {"CharacterCutShort", "\xe2\x82", UnmappedKey, 2},
    {"AltWithCharacterCutShort", "\x1b\xf0\x9f", UnmappedKey, 3},
};
INSTANTIATE_TEST_SUITE_P(KeyDecoder, BegunKeyTest, testing::ValuesIn(BegunKeyCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Every short mix of the bytes that build keys: a key never reaches past the bytes given,
// and once no more may follow, some key is always there.
TEST(KeyDecoderTest, StaysWithinTheBytesGiven)
{
    const std::string alphabet = "\x1b[O1;A~\r\xc3\xa9\x80";
    std::string bytes;
    for (const char a : alphabet) {
        for (const char b : alphabet) {
            for (const char c : alphabet) {
                for (std::size_t length = 1; length <= 3; ++length) {
                    bytes = std::string{a, b, c}.substr(0, length);
                    const auto waiting = DecodeKey(Bytes(bytes), true);
                    const auto taken = DecodeKey(Bytes(bytes), false);
                    ASSERT_TRUE(taken.has_value()) << testing::PrintToString(bytes);
                    EXPECT_GE(taken->length, 1u);
                    EXPECT_LE(taken->length, bytes.size());
                    if (waiting) {
                        EXPECT_EQ(waiting->length, taken->length) << testing::PrintToString(bytes);
                        EXPECT_EQ(waiting->code, taken->code) << testing::PrintToString(bytes);
                    }
                }
            }
        }
    }
}

// However long, an escape sequence is one key; one too long for any key a terminal sends
// is unmapped, so the bytes past LongestKeyNeeded, dropped while its end is awaited,
// change nothing.
TEST(KeyDecoderTest, LongSequenceIsOneUnmappedKey)
{
    for (const std::string introducer : {"\x1b[", "\x1b\x1b[", "\x1bO"}) {
        for (const std::size_t bodyLength : {LongestKeyNeeded, std::size_t{70000}}) {
            const std::string begun = introducer + std::string(bodyLength, '1');
            EXPECT_FALSE(DecodeKey(Bytes(begun), true).has_value());
            const auto whole = DecodeKey(Bytes(begun + "A1"), true);
            ASSERT_TRUE(whole.has_value());
            EXPECT_EQ(whole->code, UnmappedKey);
            EXPECT_EQ(whole->length, begun.size() + 1);
            const auto kept = DecodeKey(Bytes(begun.substr(0, LongestKeyNeeded) + "A"), true);
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->code, UnmappedKey);
        }
    }
}

}  // namespace
}  // namespace sigcalc
