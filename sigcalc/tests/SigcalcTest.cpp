// The dialogue from key codes to the exact bytes of standard output and of the display.

#include "Sigcalc.h"

#include "ExpectedOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sigcalc {
namespace {

constexpr KeyCode Enter = 0x1C0D;
constexpr KeyCode CtrlZ = 0x2C1A;
constexpr KeyCode CtrlX = 0x2D18;

// Top-row digits carry scan codes 0x02 (for "1") to 0x0B (for "0").
KeyCode TopRowDigit(char digit)
{
    const int scan = digit == '0' ? 0x0B : digit - '0' + 1;
    return static_cast<KeyCode>(scan << 8 | digit);
}

// "12\r" and the like: digits from the top row, "\r" for Enter, "^Z" and "^X" for the
// control keys; explicit key codes for anything else.
std::vector<KeyCode> Keys(std::initializer_list<std::variant<std::string_view, KeyCode>> parts)
{
    std::vector<KeyCode> keys;
    for (const auto& part : parts) {
        if (const auto* code = std::get_if<KeyCode>(&part)) {
            keys.push_back(*code);
            continue;
        }
        const std::string_view typed = std::get<std::string_view>(part);
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (typed[i] == '^') keys.push_back(typed[++i] == 'Z' ? CtrlZ : CtrlX);
            else if (typed[i] == '\r') keys.push_back(Enter);
            else keys.push_back(TopRowDigit(typed[i]));
    }
    return keys;
}

// The services, scripted: keys from a list, both outputs captured.
class ScriptedDosBios {
public:
    explicit ScriptedDosBios(const std::vector<KeyCode>& script) : keys(script.begin(), script.end()) {}

    void PrintString(DollarText text)
    {
        EXPECT_FALSE(terminated) << "printed after terminating";
        // What a print call that scans for the "$" would write: no "$" before the end.
        const std::string_view characters = text.Characters();
        EXPECT_EQ(characters.find('$'), std::string_view::npos) << "a \"$\" inside the text";
        EXPECT_EQ(characters.data()[characters.size()], '$') << "the text does not end at its \"$\"";
        standardOutput += characters;
    }
    KeyCode ReadKey()
    {
        EXPECT_FALSE(terminated) << "read a key after terminating";
        if (keys.empty()) {
            ADD_FAILURE() << "the dialogue read past the scripted keys";
            return CtrlX;
        }
        const KeyCode key = keys.front();
        keys.pop_front();
        return key;
    }
    void TeletypeOutput(char character, std::uint8_t page, std::uint8_t colour)
    {
        EXPECT_EQ(page, 0);
        EXPECT_EQ(colour, 2);
        display += character;
    }
    void TerminateProcess(std::uint8_t code)
    {
        EXPECT_FALSE(terminated) << "terminated twice";
        terminated = true;
        exitCode = code;
    }

    std::deque<KeyCode> keys;
    std::string standardOutput;
    std::string display;
    bool terminated = false;
    int exitCode = -1;
};

// The expected copies, not the program's own texts of the same names.
using expected::Introduction;
using expected::LineBreak;
using expected::Lines;
using expected::NodePrompt;
using expected::QuitAtNode;
using expected::TerminalPrompt;

struct DialogueCase {
    const char* name;
    std::vector<KeyCode> keys;
    std::string standardOutput;
    std::string display;
};
void PrintTo(const DialogueCase& row, std::ostream* out) { *out << row.name; }

class DialogueTest : public testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueTest, WritesExactBytes)
{
    const DialogueCase& row = GetParam();
    ScriptedDosBios bios(row.keys);
    Sigcalc(bios).Run();
    EXPECT_EQ(bios.standardOutput, row.standardOutput);
    EXPECT_EQ(bios.display, row.display);
    EXPECT_TRUE(bios.terminated);
    EXPECT_EQ(bios.exitCode, 0);
    EXPECT_TRUE(bios.keys.empty()) << "keys left unread";
}

const DialogueCase WorkedValueCases[] = {
    {"Message1_1", Keys({"1\r1\r^X"}), Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
    {"Message32_4", Keys({"324\r^X"}), Introduction + Lines({"     12 000Ch"}) + QuitAtNode, "324"},
    {"Messages1_1Then2_2", Keys({"1\r1\r2\r2\r^X"}),
        Introduction + Lines({"     16 0010h", "      4 0004h"}) + QuitAtNode, "1122"},
    {"Messages2_2Then1_1", Keys({"2\r2\r1\r1\r^X"}),
        Introduction + Lines({"     36 0024h", "     88 0058h"}) + QuitAtNode, "2211"},
    {"FourMessages", Keys({"1\r1\r2\r2\r3\r3\r4\r4\r^X"}),
        Introduction + Lines({"     16 0010h", "      4 0004h", "     48 0030h", "     44 002Ch"}) + QuitAtNode,
        "11223344"},
    {"NineTimes31_4", Keys({"314\r314\r314\r314\r314\r314\r314\r314\r314\r^X"}),
        Introduction +
            Lines({"    508 01FCh", "    516 0204h", "   1524 05F4h", "   2580 0A14h", "   5588 15D4h", "  10836 2A54h",
                "  21844 5554h", "  43860 AB54h", "  57207 DF77h"}) +
            QuitAtNode,
        "314314314314314314314314314"},
    // A run that ends on 65535, the widest decimal form.
    {"ReachesAllOnes", Keys({"161\r1\r1\r161\r161\r161\r161\r161\r161\r294\r^X"}),
        Introduction +
            Lines({"    256 0100h", "    528 0210h", "   1312 0520h", "   2880 0B40h", "   6016 1780h", "  11776 2E00h",
                "  23808 5D00h", "  47872 BB00h", "  65535 FFFFh"}) +
            QuitAtNode,
        "16111161161161161161161294"},
    {"ZeroRegister", Keys({"321\r^X"}), Introduction + Lines({"      0 0000h"}) + QuitAtNode, "321"},
    // Hexadecimal 6 and 9, and 9 among the decimal digits.
    {"HexadecimalSixAndNine", Keys({"1\r1\r111\r201\r184\r254\r^X"}),
        Introduction + Lines({"     16 0010h", "    144 0090h", "     96 0060h", "    492 01ECh", "    580 0244h"}) +
            QuitAtNode,
        "11111201184254"},
};
INSTANTIATE_TEST_SUITE_P(WorkedValues, DialogueTest, testing::ValuesIn(WorkedValueCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Out-of-range and empty entries fold into the code bits; each row is one message.
const DialogueCase FoldingCases[] = {
    {"Node0", Keys({"0\r1\r^X"}), Introduction + Lines({"      0 0000h"}) + QuitAtNode, "01"},
    {"EmptyNode", Keys({"\r1\r^X"}), Introduction + Lines({"      0 0000h"}) + QuitAtNode, "1"},
    {"Node33LikeNode1", Keys({"331\r^X"}), Introduction + Lines({"     16 0010h"}) + QuitAtNode, "331"},
    {"Node99LikeNode3", Keys({"991\r^X"}), Introduction + Lines({"     48 0030h"}) + QuitAtNode, "991"},
    {"Terminal0LikeTerminal4", Keys({"1\r0\r^X"}), Introduction + Lines({"     28 001Ch"}) + QuitAtNode, "10"},
    {"EmptyTerminal", Keys({"1\r\r^X"}), Introduction + Lines({"     28 001Ch"}) + QuitAtNode, "1"},
    {"Terminal4", Keys({"1\r4\r^X"}), Introduction + Lines({"     28 001Ch"}) + QuitAtNode, "14"},
    {"Terminal5LikeTerminal1", Keys({"1\r5\r^X"}), Introduction + Lines({"     16 0010h"}) + QuitAtNode, "15"},
    {"Terminal99LikeTerminal3", Keys({"1\r99^X"}), Introduction + Lines({"     24 0018h"}) + QuitAtNode, "199"},
};
INSTANTIATE_TEST_SUITE_P(Folding, DialogueTest, testing::ValuesIn(FoldingCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

constexpr KeyCode Space = 0x3920;
constexpr KeyCode LetterA = 0x1E61;
constexpr KeyCode F1 = 0x3B00;
constexpr KeyCode Up = 0x4800;
constexpr KeyCode Keypad7 = 0x4737;
constexpr KeyCode Keypad5 = 0x4C35;

const DialogueCase EntryCases[] = {
    {"LeadingZerosEchoedNotCounted", Keys({"007\r1\r^X"}), Introduction + Lines({"    112 0070h"}) + QuitAtNode,
        "0071"},
    {"LeadingZeroBeforeTwoDigits", Keys({"0531\r^X"}), Introduction + Lines({"    336 0150h"}) + QuitAtNode, "0531"},
    // The second digit ends the node entry; the Enter after it is an empty terminal entry.
    {"SecondDigitEndsEntry", Keys({"12\r^X"}), Introduction + Lines({"    204 00CCh"}) + QuitAtNode, "12"},
    {"OtherKeysEndEntriesUnseen", Keys({"5", Space, "1", LetterA, "^X"}),
        Introduction + Lines({"     80 0050h"}) + QuitAtNode, "51"},
    // The bytes next to "0" and "9", and digits with the top bit set, are no digits.
    {"NeighboursOfTheDigitsEndEntriesUnseen", Keys({"5", KeyCode{0x352F}, "1", KeyCode{0x273A}, "^X"}),
        Introduction + Lines({"     80 0050h"}) + QuitAtNode, "51"},
    {"DigitsWithTopBitEndEntriesUnseen", Keys({"5", KeyCode{0x00B5}, "1", KeyCode{0x02B1}, "^X"}),
        Introduction + Lines({"     80 0050h"}) + QuitAtNode, "51"},
    {"CursorAndFunctionKeysEndEntries", Keys({"1", F1, "1", Up, "^X"}),
        Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
    {"KeypadDigitsAreDigits", {Keypad7, Enter, TopRowDigit('1'), Enter, CtrlX},
        Introduction + Lines({"    112 0070h"}) + QuitAtNode, "71"},
    {"KeypadDigitsPairUp", Keys({Keypad5, Keypad5, "1\r^X"}), Introduction + Lines({"    368 0170h"}) + QuitAtNode,
        "551"},
    // 0x1A and 0x18 count as Ctrl+Z and Ctrl+X only with their own scan codes.
    {"CharacterOfCtrlZUnderOtherScan", Keys({"1", KeyCode{0x001A}, "1", KeyCode{0xE01A}, "^X"}),
        Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
    {"CharacterOfCtrlXUnderOtherScan", Keys({"1", KeyCode{0x0018}, "1", KeyCode{0x2D00}, "^X"}),
        Introduction + Lines({"     16 0010h"}) + QuitAtNode, "11"},
};
INSTANTIATE_TEST_SUITE_P(Entries, DialogueTest, testing::ValuesIn(EntryCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Clear drops the message being entered and starts from a register of 0; quit ends at once.
const DialogueCase ClearAndQuitCases[] = {
    {"QuitAtNodePrompt", Keys({"^X"}), Introduction + QuitAtNode, ""},
    {"QuitAfterOneNodeDigit", Keys({"3^X"}), Introduction + QuitAtNode, "3"},
    {"QuitAtTerminalPrompt", Keys({"1\r^X"}), Introduction + NodePrompt + TerminalPrompt + LineBreak, "1"},
    {"ClearAtNodePrompt", Keys({"1\r1\r^Z1\r1\r^X"}),
        Introduction + Lines({"     16 0010h"}) + NodePrompt + LineBreak + Introduction + Lines({"     16 0010h"}) +
            QuitAtNode,
        "1111"},
    {"ClearAfterOneTerminalDigit", Keys({"1\r1\r2\r2^Z1\r1\r^X"}),
        Introduction + Lines({"     16 0010h"}) + NodePrompt + TerminalPrompt + LineBreak + Introduction +
            Lines({"     16 0010h"}) + QuitAtNode,
        "112211"},
    {"ClearTwiceThenQuitAtTerminal", Keys({"^Z^Z7\r^X"}),
        Introduction + NodePrompt + LineBreak + Introduction + NodePrompt + LineBreak + Introduction + NodePrompt +
            TerminalPrompt + LineBreak,
        "7"},
};
INSTANTIATE_TEST_SUITE_P(ClearAndQuit, DialogueTest, testing::ValuesIn(ClearAndQuitCases),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Tens of thousands of register values against a plain model: the signature step as the
// arithmetic reads, its printed form as printf writes "%7u %04Xh". Every width of the
// decimal form and every digit in every place of both forms comes by.
TEST(SignatureFormTest, RandomMessagesPrintAsTheModelSays)
{
    std::mt19937 random(24);
    std::uniform_int_distribution<unsigned> nodes(0, 99);
    std::uniform_int_distribution<unsigned> terminals(0, 9);
    std::vector<KeyCode> keys;
    std::string expected = Introduction;
    std::uint16_t model = 0;
    for (int message = 0; message < 50000; ++message) {
        const unsigned node = nodes(random);
        const unsigned terminal = terminals(random);
        const std::string typed = std::to_string(node) + (node < 10 ? "\r" : "") + std::to_string(terminal) + "\r";
        const std::vector<KeyCode> messageKeys = Keys({typed});
        keys.insert(keys.end(), messageKeys.begin(), messageKeys.end());
        const auto code = static_cast<std::uint8_t>((node % 32) * 8 + ((terminal + 3) % 4) * 2);
        if ((model & 0x8000) != 0) model ^= 0x4411;
        model = static_cast<std::uint16_t>(model ^ code);
        model = static_cast<std::uint16_t>(model << 1 | model >> 15);
        char form[16];
        std::snprintf(form, sizeof form, "%7u %04Xh", static_cast<unsigned>(model), static_cast<unsigned>(model));
        expected += NodePrompt + TerminalPrompt + "  SIGNATURE:" + form + "\n\r";
    }
    keys.push_back(CtrlX);
    expected += QuitAtNode;
    ScriptedDosBios bios(keys);
    Sigcalc(bios).Run();
    EXPECT_EQ(bios.standardOutput.size(), expected.size());
    EXPECT_TRUE(bios.standardOutput == expected)
        << "first difference at byte "
        << std::mismatch(expected.begin(), expected.end(), bios.standardOutput.begin(), bios.standardOutput.end())
                .first -
            expected.begin();
}

// The dialogue is held to the copy in ExpectedOutput.h; this checks the copy itself.
TEST(TextsTest, ExpectedIntroductionIs246Bytes) { EXPECT_EQ(Introduction.size(), 246u); }

}  // namespace
}  // namespace sigcalc
