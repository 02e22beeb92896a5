// Every key a terminal sends, to its PC key code: one row per key and per form it comes
// in, generated from the plain lists below. The lists are written out here from the PC
// keyboard and the terminals' sequences, apart from the decoder's own tables.

#include "KeyDecoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sigcalc {
namespace {

using testing_support::DecodeInPieces;
using testing_support::ExpectSameKeysHoweverSplit;

/* ======================= The plain lists ================================== */

// The US keyboard: each key's scan code, its character unshifted and shifted.
struct TypingKey {
    std::uint8_t scan;
    char plain;
    char shifted;
};
constexpr TypingKey UsKeyboard[] = {
    {0x29, '`', '~'},
    {0x02, '1', '!'},
    {0x03, '2', '@'},
    {0x04, '3', '#'},
    {0x05, '4', '$'},
    {0x06, '5', '%'},
    {0x07, '6', '^'},
    {0x08, '7', '&'},
    {0x09, '8', '*'},
    {0x0A, '9', '('},
    {0x0B, '0', ')'},
    {0x0C, '-', '_'},
    {0x0D, '=', '+'},
    {0x10, 'q', 'Q'},
    {0x11, 'w', 'W'},
    {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},
    {0x14, 't', 'T'},
    {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},
    {0x19, 'p', 'P'},
    {0x1A, '[', '{'},
    {0x1B, ']', '}'},
    {0x2B, '\\', '|'},
    {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},
    {0x20, 'd', 'D'},
    {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},
    {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},
    {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},
    {0x27, ';', ':'},
    {0x28, '\'', '"'},
    {0x2C, 'z', 'Z'},
    {0x2D, 'x', 'X'},
    {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},
    {0x30, 'b', 'B'},
    {0x31, 'n', 'N'},
    {0x32, 'm', 'M'},
    {0x33, ',', '<'},
    {0x34, '.', '>'},
    {0x35, '/', '?'},
    {0x39, ' ', ' '},
};

// Control bytes with keys of their own, in place of Ctrl with a letter or with "[".
struct OwnKey {
    std::uint8_t byte;
    KeyCode code;
};
constexpr OwnKey ControlByteKeys[] = {
    {0x08, 0x0E08},  // Backspace
    {0x09, 0x0F09},  // Tab
    {0x0A, 0x1C0A},  // Ctrl+Enter
    {0x0D, 0x1C0D},  // Enter
    {0x7F, 0x0E08},  // DEL, as the Backspace key sends it
};

// The sequences of cursor, editing, function and keypad keys.
struct SequenceKey {
    const char* name;
    std::string_view bytes;
    KeyCode code;
};
// Sent after ESC [ or ESC O alike, with or without modifier parameters.
constexpr SequenceKey LetterKeyList[] = {
    {"Up", "A", 0x4800},
    {"Down", "B", 0x5000},
    {"Right", "C", 0x4D00},
    {"Left", "D", 0x4B00},
    {"Begin", "E", 0x4C00},  // keypad 5 without Num Lock
    {"End", "F", 0x4F00},
    {"Home", "H", 0x4700},
    {"ShiftTab", "Z", 0x0F00},
    {"F1", "P", 0x3B00},
    {"F2", "Q", 0x3C00},
    {"F3", "R", 0x3D00},
    {"F4", "S", 0x3E00},
};
// ESC [ n ~, with or without modifiers after the n.
constexpr SequenceKey TildeKeyList[] = {
    {"Home", "1", 0x4700},
    {"Insert", "2", 0x5200},
    {"Delete", "3", 0x5300},
    {"End", "4", 0x4F00},
    {"PageUp", "5", 0x4900},
    {"PageDown", "6", 0x5100},
    {"HomeRxvt", "7", 0x4700},
    {"EndRxvt", "8", 0x4F00},
    {"F1", "11", 0x3B00},
    {"F2", "12", 0x3C00},
    {"F3", "13", 0x3D00},
    {"F4", "14", 0x3E00},
    {"F5", "15", 0x3F00},
    {"F6", "17", 0x4000},
    {"F7", "18", 0x4100},
    {"F8", "19", 0x4200},
    {"F9", "20", 0x4300},
    {"F10", "21", 0x4400},
    {"F11", "23", 0x8500},
    {"F12", "24", 0x8600},
};
// The keypad in application mode: ESC O and one byte, nothing between.
constexpr SequenceKey KeypadKeyList[] = {
    {"Keypad0", "p", 0x5230},
    {"Keypad1", "q", 0x4F31},
    {"Keypad2", "r", 0x5032},
    {"Keypad3", "s", 0x5133},
    {"Keypad4", "t", 0x4B34},
    {"Keypad5", "u", 0x4C35},
    {"Keypad6", "v", 0x4D36},
    {"Keypad7", "w", 0x4737},
    {"Keypad8", "x", 0x4838},
    {"Keypad9", "y", 0x4939},
    {"KeypadTimes", "j", 0x372A},
    {"KeypadPlus", "k", 0x4E2B},
    {"KeypadMinus", "m", 0x4A2D},
    {"KeypadPoint", "n", 0x532E},
    {"KeypadDivide", "o", 0xE02F},
    {"KeypadEnter", "M", 0xE00D},
};
// The Linux console's F1 to F5: ESC [ [ and a letter.
constexpr SequenceKey ConsoleKeyList[] = {
    {"F1", "A", 0x3B00},
    {"F2", "B", 0x3C00},
    {"F3", "C", 0x3D00},
    {"F4", "D", 0x3E00},
    {"F5", "E", 0x3F00},
};

/* ======================= Rows generated from them ========================= */

struct KeyRow {
    std::string name;
    std::string bytes;
    KeyCode code;
};
void PrintTo(const KeyRow& row, std::ostream* out) { *out << row.name; }

KeyCode Code(std::uint8_t scan, std::uint8_t character) { return static_cast<KeyCode>(scan << 8 | character); }

std::string Hex(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Each ASCII byte but Escape: the key the keyboard list gives it. Ctrl with a key whose
// character is "@" to "_" sends that character less 0x40, under the key's scan code.
std::map<std::uint8_t, KeyCode> AsciiKeyCodes()
{
    std::map<std::uint8_t, KeyCode> codes;
    for (const TypingKey& key : UsKeyboard) {
        for (const char character : {key.plain, key.shifted}) {
            const auto byte = static_cast<std::uint8_t>(character);
            codes[byte] = Code(key.scan, byte);
            if (byte >= 0x40 && byte <= 0x5F && byte != '[')
                codes[static_cast<std::uint8_t>(byte - 0x40)] = Code(key.scan, static_cast<std::uint8_t>(byte - 0x40));
        }
    }
    for (const OwnKey& key : ControlByteKeys) codes[key.byte] = key.code;
    return codes;
}

void AddSequence(std::vector<KeyRow>& rows, const std::string& name, const std::string& bytes, KeyCode code)
{
    rows.push_back({name, bytes, code});
    // Alt with a sequence key is the key itself.
    rows.push_back({"Alt" + name, "\x1b" + bytes, code});
}

std::vector<KeyRow> KeyRows()
{
    std::vector<KeyRow> rows;
    for (const auto& [byte, code] : AsciiKeyCodes()) {
        rows.push_back({"Ascii" + Hex(byte), std::string(1, static_cast<char>(byte)), code});
        // With Alt the scan code alone; ESC [ and ESC O so far stand as Alt with "[" or "O".
        rows.push_back({"AltAscii" + Hex(byte), std::string{'\x1b', static_cast<char>(byte)},
            static_cast<KeyCode>(code & 0xFF00)});
    }
    rows.push_back({"Escape", "\x1b", 0x011B});
    for (const SequenceKey& key : LetterKeyList) {
        const std::string final(key.bytes);
        AddSequence(rows, std::string(key.name) + "Csi", "\x1b[" + final, key.code);
        AddSequence(rows, std::string(key.name) + "Ss3", "\x1bO" + final, key.code);
        // Shift, Alt, Ctrl and the like are dropped: Ctrl+Up counts as Up.
        AddSequence(rows, std::string(key.name) + "WithCtrl", "\x1b[1;5" + final, key.code);
        AddSequence(rows, std::string(key.name) + "WithPrivateParameter", "\x1b[?1" + final, key.code);
    }
    for (const SequenceKey& key : TildeKeyList) {
        const std::string number(key.bytes);
        AddSequence(rows, key.name, "\x1b[" + number + "~", key.code);
        AddSequence(rows, std::string(key.name) + "WithShift", "\x1b[" + number + ";2~", key.code);
        AddSequence(rows, std::string(key.name) + "WithLeadingZero", "\x1b[0" + number + "~", key.code);
        // The number is the key's only when it is the first parameter.
        AddSequence(rows, std::string(key.name) + "AsSecondParameter", "\x1b[9;" + number + "~", UnmappedKey);
    }
    for (const SequenceKey& key : KeypadKeyList) {
        const std::string final(key.bytes);
        AddSequence(rows, key.name, "\x1bO" + final, key.code);
        // With anything between, or after ESC [, the byte names no keypad key.
        AddSequence(rows, std::string(key.name) + "WithParameter", "\x1bO1" + final, UnmappedKey);
        AddSequence(rows, std::string(key.name) + "WithIntermediate", "\x1bO " + final, UnmappedKey);
        AddSequence(rows, std::string(key.name) + "AfterCsi", "\x1b[" + final, UnmappedKey);
    }
    for (const SequenceKey& key : ConsoleKeyList)
        AddSequence(rows, std::string("Console") + key.name, "\x1b[[" + std::string(key.bytes), key.code);
    return rows;
}

class KeyTableTest : public testing::TestWithParam<KeyRow> {};

// One key of the row's code, however the bytes are split on their way.
TEST_P(KeyTableTest, IsOneKeyOfItsCode)
{
    const KeyRow& row = GetParam();
    const std::vector<KeyCode> one = {row.code};
    EXPECT_EQ(DecodeInPieces(row.bytes), one);
    ExpectSameKeysHoweverSplit(row.bytes, one);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest, testing::ValuesIn(KeyRows()), [](const auto& testParam) { return testParam.param.name; });

// The keyboard list covers every byte below 0x80 but Escape, once each.
TEST(KeyListTest, CoversEveryAsciiByteButEscape)
{
    const auto codes = AsciiKeyCodes();
    EXPECT_EQ(codes.size(), 127u);
    EXPECT_EQ(codes.count(0x1B), 0u);
}

}  // namespace
}  // namespace sigcalc
