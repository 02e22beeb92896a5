// How the key decoder tells where one key ends and the next begins: bytes as terminals
// send them, in one piece and split anywhere.

#include "CharacterSet.h"
#include "KeyDecoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sigcalc {
namespace {

using testing_support::DecodeInPieces;
using testing_support::ExpectSameKeysHoweverSplit;

constexpr KeyCode Unmapped = 0x0000;
constexpr KeyCode Escape = 0x011B;
constexpr KeyCode Enter = 0x1C0D;
constexpr KeyCode One = 0x0231;
constexpr KeyCode Five = 0x0635;
constexpr KeyCode LetterA = 0x1E41;
constexpr KeyCode Up = 0x4800;
constexpr KeyCode F1 = 0x3B00;
constexpr KeyCode AltBracket = 0x1A00;

struct KeysCase {
    const char* name;
    std::string bytes;
    std::vector<KeyCode> keys;
};
void PrintTo(const KeysCase& row, std::ostream* out) { *out << row.name; }

class KeyBoundaryTest : public testing::TestWithParam<KeysCase> {};

// The keys of the bytes held whole; and the same keys however they are split.
TEST_P(KeyBoundaryTest, SameKeysWholeOrSplit)
{
    const KeysCase& row = GetParam();
    EXPECT_EQ(DecodeInPieces(row.bytes), row.keys);
    ExpectSameKeysHoweverSplit(row.bytes, row.keys);
}

// A byte out of place ends what it interrupts and starts the next key.
const KeysCase BoundaryCases[] = {
    {"KeysInARow", "1\x1b[A1\r", {One, Up, One, Enter}},
    // Each sequence starts afresh: nothing of the one before carries over.
    {"SequencesInARow", "\x1b[1;5A\x1b[3~\x1b[15~\x1bOq\x1b[" + std::string(29, '1') + "A\x1bOq",
        {Up, 0x5300, 0x3F00, 0x4F31, Unmapped, 0x4F31}},
    {"SequenceCutByEnter", "\x1b[1\r", {Unmapped, Enter}},
    {"IntroducerCutByEnter", "\x1b[\r", {AltBracket, Enter}},
    {"EscapeTwice",
        "\x1b\x1b"
        "1",
        {Escape, 0x0200}},
    {"EscapeThriceThenArrow", "\x1b\x1b\x1b[A", {Escape, Up}},
    {"AltCharacter",
        "\x1b\xc3\xa9"
        "1",
        {Unmapped, One}},
    // The classes of the bytes of a sequence, at their edges: parameters 0x30 to 0x3F,
    // intermediates 0x20 to 0x2F (after any parameters), final bytes 0x40 to 0x7E.
    {"ZeroIsAParameterByte", "\x1b[0A", {Up}},
    {"QuestionMarkIsAParameterByte",
        "\x1b[?25h"
        "1",
        {Unmapped, One}},
    {"BlankIsAnIntermediateByte", "\x1b[ A", {Up}},
    {"SlashIsAnIntermediateByte", "\x1b[/A", {Up}},
    {"ParameterAfterIntermediateIsOutOfPlace", "\x1b[/1A", {Unmapped, One, LetterA}},
    {"ControlByteEndsTheIntroducer", "\x1b[\x1f", {AltBracket, 0x0C1F}},
    {"AtSignIsAFinalByte", "\x1b[1@1", {Unmapped, One}},
    {"DelIsNoFinalByte", "\x1b[1\x7f", {Unmapped, 0x0E08}},
    {"ConsoleIntroducerCutByDigit", "\x1b[[1", {Unmapped, One}},
    {"ConsoleIntroducerAlone", "\x1b[[", {Unmapped}},
    // The reported case: the blank is an intermediate byte, so the 5 after it is out of
    // place and ends the sequence, however long the parameters before it.
    {"LongParametersThenIntermediate", "\x1b[" + std::string(40, '1') + " 5\r", {Unmapped, Five, Enter}},
    {"LongIntermediatesThenParameter", "\x1b[1" + std::string(40, ' ') + "5", {Unmapped, Five}},
    // The first parameter of a "~" key, read as a number.
    {"LeadingZerosOfTheNumber", "\x1b[0011~", {F1}},
    {"ThreeDigitNumberNamesNoKey", "\x1b[111~", {Unmapped}},
    {"NumberPastSixteenBits", "\x1b[65547~", {Unmapped}},
    {"NumberEndsAtItsFirstNonDigit", "\x1b[11:3~", {F1}},
    // UTF-8: a lead byte and the continuation bytes it announces (0x80 to 0xBF).
    {"TwoByteCharacters", "\xc2\x80\xdf\xbf", {Unmapped, Unmapped}},
    {"ThreeByteCharacters", "\xe0\xa0\x80\xef\xbf\xbf", {Unmapped, Unmapped}},
    {"FourByteCharacters", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", {Unmapped, Unmapped}},
    {"TwoByteCharacterThenStrayContinuation", "\xdf\xbf\xbf", {Unmapped, Unmapped}},
    {"ThreeByteCharacterThenStrayContinuation", "\xe2\x82\xac\x80", {Unmapped, Unmapped}},
    {"FourByteCharacterThenStrayContinuation", "\xf0\x9f\x98\x80\x80", {Unmapped, Unmapped}},
    {"CharacterCutByDigit",
        "\xc3"
        "1",
        {Unmapped, One}},
    {"CharacterCutByDel", "\xe2\x82\x7f", {Unmapped, 0x0E08}},
    {"CharacterCutByLead", "\xe2\xc3\xa9", {Unmapped, Unmapped}},
    {"StrayContinuationBytes",
        "\x80\xbf"
        "1",
        {Unmapped, Unmapped, One}},
    // Over-long and out-of-range leads are one key each and take no continuation byte.
    {"OverLongLeads", "\xc0\x80\xc1\xbf", {Unmapped, Unmapped, Unmapped, Unmapped}},
    {"LeadsPastTheLastCharacter", "\xf5\x80\xff\xbf", {Unmapped, Unmapped, Unmapped, Unmapped}},
    {"AltWithOverLongLead", "\x1b\xc0\x80", {Unmapped, Unmapped}},
    // However long, an escape sequence is one key; one longer than any key is unmapped.
    {"LongestMappedSequence", "\x1b[" + std::string(28, '1') + "A", {Up}},
    {"AltWithLongestMappedSequence", "\x1b\x1b[" + std::string(28, '1') + "A", {Up}},
    {"SequenceOneByteTooLong", "\x1b[" + std::string(29, '1') + "A", {Unmapped}},
    {"TildeSequenceTooLong", "\x1b[1" + std::string(28, ';') + "~", {Unmapped}},
    {"KeypadSequenceTooLong", "\x1bO" + std::string(29, ' ') + "A", {Unmapped}},
    {"VeryLongSequence", "\x1b[" + std::string(70000, '1') + "A1", {Unmapped, One}},
};
INSTANTIATE_TEST_SUITE_P(KeyDecoder, KeyBoundaryTest, testing::ValuesIn(BoundaryCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// A beginning that more bytes could complete: no key while they may come, one key as it
// stands once they cannot.
struct BegunKeyCase {
    const char* name;
    std::string_view bytes;
    std::vector<KeyCode> asItStands;
};
void PrintTo(const BegunKeyCase& row, std::ostream* out) { *out << row.name; }

class BegunKeyTest : public testing::TestWithParam<BegunKeyCase> {};

TEST_P(BegunKeyTest, WaitsThenTakesBytesAsTheyStand)
{
    const BegunKeyCase& row = GetParam();
    KeyDecoder decoder;
    const KeyDecoder::Step step =
        decoder.Decode({reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size()});
    EXPECT_EQ(step.taken, row.bytes.size());
    EXPECT_FALSE(step.key.has_value());
    std::vector<KeyCode> keys;
    while (decoder.KeyBegun() && keys.size() < row.bytes.size()) {
        const auto key = decoder.TakeAsItStands();
        ASSERT_TRUE(key.has_value());
        keys.push_back(*key);
    }
    EXPECT_EQ(keys, row.asItStands);
    EXPECT_FALSE(decoder.TakeAsItStands().has_value());
}

const BegunKeyCase BegunKeyCases[] = {
    {"LoneEscape", "\x1b", {Escape}},
    {"EscapeTwice", "\x1b\x1b", {Escape, Escape}},
    {"AltBracket", "\x1b[", {AltBracket}},
    {"AltO", "\x1bO", {0x1800}},
    {"AltWithAltBracket", "\x1b\x1b[", {AltBracket}},
    {"SequenceWithoutFinal", "\x1b[1;5", {Unmapped}},
    {"SequenceInItsIntermediates", "\x1b[1 ", {Unmapped}},
    {"ConsoleSequenceWithoutFinal", "\x1b[[", {Unmapped}},
    {"CharacterCutShort", "\xe2\x82", {Unmapped}},
    {"AltWithCharacterCutShort", "\x1b\xf0\x9f", {Unmapped}},
};
INSTANTIATE_TEST_SUITE_P(KeyDecoder, BegunKeyTest, testing::ValuesIn(BegunKeyCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// In a character set of one byte a character, each byte beyond ASCII is a key of its own
// and continues nothing; escape sequences are as in UTF-8.
class SingleByteKeyTest : public testing::TestWithParam<KeysCase> {};

TEST_P(SingleByteKeyTest, EveryByteBeyondAsciiIsOneKey)
{
    const KeysCase& row = GetParam();
    EXPECT_EQ(DecodeInPieces(row.bytes, {}, CharacterSet::SingleByte), row.keys);
    ExpectSameKeysHoweverSplit(row.bytes, row.keys, CharacterSet::SingleByte);
}

const KeysCase SingleByteCases[] = {
    // In Latin-1 the two keys e-acute and the copyright sign; in UTF-8 one character.
    {"TwoLatinLetters",
        "\xe9\xa9"
        "1",
        {Unmapped, Unmapped, One}},
    {"UtfEightLeadAndContinuation", "\xc3\xa9", {Unmapped, Unmapped}},
    {"LeadOfFourBytes",
        "\xf0\x9f\x98\x80"
        "1",
        {Unmapped, Unmapped, Unmapped, Unmapped, One}},
    {"AltWithCharacter",
        "\x1b\xe9\xa9"
        "1",
        {Unmapped, Unmapped, One}},
    {"EveryHighByteAlone", "\x80\xbf\xc0\xff", {Unmapped, Unmapped, Unmapped, Unmapped}},
    {"SequencesAsInUtfEight", "\x1b[A\xe9\x1b[1;5B\x1bOq", {Up, Unmapped, 0x5000, 0x4F31}},
};
INSTANTIATE_TEST_SUITE_P(KeyDecoder, SingleByteKeyTest, testing::ValuesIn(SingleByteCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Which locales make each byte a key: those of one byte a character other than ASCII. The
// codesets as the C library names them.
struct LocaleCase {
    const char* name;
    std::string_view codeset;
    std::size_t longestCharacter;
    CharacterSet keys;
};
void PrintTo(const LocaleCase& row, std::ostream* out) { *out << row.name; }

class LocaleCharacterSetTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleCharacterSetTest, SingleByteSetsOtherThanAsciiMakeEachByteAKey)
{
    const LocaleCase& row = GetParam();
    EXPECT_EQ(CharacterSetOf(row.codeset, row.longestCharacter), row.keys);
}

const LocaleCase LocaleCases[] = {
    {"Utf8", "UTF-8", 6, CharacterSet::Utf8},
    {"CAndPosix", "ANSI_X3.4-1968", 1, CharacterSet::Utf8},
    {"Ascii", "ASCII", 1, CharacterSet::Utf8},
    {"UsAscii", "US-ASCII", 1, CharacterSet::Utf8},
    {"Latin1", "ISO-8859-1", 1, CharacterSet::SingleByte},
    {"Latin9", "ISO-8859-15", 1, CharacterSet::SingleByte},
    {"Cyrillic", "ISO-8859-5", 1, CharacterSet::SingleByte},
    {"Koi8R", "KOI8-R", 1, CharacterSet::SingleByte},
    {"Koi8U", "KOI8-U", 1, CharacterSet::SingleByte},
    {"Windows1251", "CP1251", 1, CharacterSet::SingleByte},
    {"Windows1252", "CP1252", 1, CharacterSet::SingleByte},
    {"Thai", "TIS-620", 1, CharacterSet::SingleByte},
    // Sets of several bytes a character other than UTF-8 keep UTF-8's keys.
    {"EucJp", "EUC-JP", 3, CharacterSet::Utf8},
    {"Gb18030", "GB18030", 4, CharacterSet::Utf8},
};
INSTANTIATE_TEST_SUITE_P(Locales, LocaleCharacterSetTest, testing::ValuesIn(LocaleCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Every short mix of the bytes that build keys: the same keys however the bytes are split.
TEST(KeyDecoderTest, EveryShortMixIsTheSameHoweverSplit)
{
    const std::string alphabet = "\x1b[O1;A~ \r\xc3\xa9\x80";
    for (const char a : alphabet) {
        for (const char b : alphabet) {
            for (const char c : alphabet) {
                for (const char d : alphabet) {
                    const std::string bytes{a, b, c, d};
                    const auto whole = DecodeInPieces(bytes);
                    for (std::size_t split = 1; split < bytes.size(); ++split) {
                        ASSERT_EQ(DecodeInPieces(bytes, {split}), whole)
                            << testing::PrintToString(bytes) << " split at " << split;
                    }
                    ASSERT_EQ(DecodeInPieces(bytes, {1, 2, 3}), whole) << testing::PrintToString(bytes);
                }
            }
        }
    }
}

}  // namespace
}  // namespace sigcalc
