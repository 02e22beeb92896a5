#pragma once
// The calculator itself: its dialogue and the 16-bit signature of a set of messages, over DosBios.

#include "ControlKeys.h"
#include "DialogueTexts.h"
#include "DosBios.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sigcalc {

// The two digits of each value below `Count` in base `Base`, side by side.
template <std::size_t Count, unsigned Base> constexpr std::array<char, 2 * Count> DigitPairs()
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 2 * Count> pairs{};
    for (std::size_t value = 0; value < Count; ++value) {
        pairs[2 * value] = digits[value / Base];
        pairs[2 * value + 1] = digits[value % Base];
    }
    return pairs;
}

// The calculator's whole state and its routines; all input and output go through `DosBios`.
template <DosBios Services> class Sigcalc {
public:
    explicit Sigcalc(Services& dosBios) : bios_(dosBios) {}

    // The dialogue: introduction, then message after message until Ctrl+X ends the program.
    void Run();

private:
    enum class EntryOutcome { Number, Clear, Quit };

    static constexpr std::uint8_t EchoPage = 0;
    static constexpr std::uint8_t EchoColour = 2;  // green
    static constexpr std::uint16_t FeedbackPattern = 0x4411;
    static constexpr std::uint16_t RegisterTopBit = 0x8000;
    // The digits of a byte's value, two characters a value: "00" to "99" for the decimal
    // field, "00" to "FF" for the hexadecimal one, so each is filled a pair at a time.
    static constexpr auto DecimalPairs = DigitPairs<100, 10>();
    static constexpr auto HexadecimalPairs = DigitPairs<256, 16>();

    EntryOutcome EnterMessages();
    EntryOutcome ReadNumber();
    void SignatureStep();
    void PrintSignature();
    void FormatDecimal(std::uint16_t value);
    void FormatHexadecimal(std::uint16_t value);
    // OutputField by position, numbered from 1.
    char& Field(int position) { return OutputField[position - 1]; }
    // The two characters of `value` in `pairs` at positions `position` and `position + 1`.
    template <std::size_t Size> void PutPair(int position, const std::array<char, Size>& pairs, unsigned value)
    {
        std::memcpy(&Field(position), &pairs[2 * value], 2);
    }
    // OutputField from position 1 as the print call takes it, up to the "$" just written
    // at `dollarPosition`.
    DollarText FieldUpTo(int dollarPosition)
    {
        return DollarText::EndingAt(OutputField, static_cast<std::size_t>(dollarPosition - 1));
    }

    static bool IsDigit(char character) { return character >= '0' && character <= '9'; }

    Services& bios_;
    std::uint16_t SignatureRegister = 0;
    std::uint8_t EntryValue = 0;   // while typed, up to two digits packed as decimal digits
    std::uint8_t MessageCode = 0;  // node in bits 7-3, terminal in bits 2-1
    char OutputField[9] = {};      // the signature as printed, "$"-ended
};

template <DosBios Services> void Sigcalc<Services>::Run()
{
    SignatureRegister = 0;
    for (;;) {
        bios_.PrintString(Introduction);
        if (EnterMessages() == EntryOutcome::Quit) break;
        SignatureRegister = 0;
        bios_.PrintString(LineBreak);
    }
    bios_.PrintString(LineBreak);
    bios_.TerminateProcess(0);
}

// One message after the other, until Ctrl+Z or Ctrl+X drops the one being entered.
template <DosBios Services> typename Sigcalc<Services>::EntryOutcome Sigcalc<Services>::EnterMessages()
{
    for (;;) {
        bios_.PrintString(NodePrompt);
        if (const EntryOutcome outcome = ReadNumber(); outcome != EntryOutcome::Number) return outcome;
        MessageCode = static_cast<std::uint8_t>((EntryValue % 32) << 3);

        bios_.PrintString(TerminalPrompt);
        if (const EntryOutcome outcome = ReadNumber(); outcome != EntryOutcome::Number) return outcome;
        // Terminal 0 gives 3: the subtraction wraps in eight bits.
        const auto terminalBits = static_cast<std::uint8_t>(EntryValue - 1) % 4;
        MessageCode = static_cast<std::uint8_t>(MessageCode | (terminalBits << 1));

        SignatureStep();
        PrintSignature();
    }
}

// Up to two significant digits, packed as decimal digits while typed; a second digit
// ends the entry at once, any other key ends it unseen. Inline in its two callers: a call
// of its own cost an eighth of a scripted run's instructions.
template <DosBios Services> inline typename Sigcalc<Services>::EntryOutcome Sigcalc<Services>::ReadNumber()
{
    EntryValue = 0;
    for (;;) {
        const KeyCode key = bios_.ReadKey();
        if (key == keys::Clear) return EntryOutcome::Clear;
        if (key == keys::Quit) return EntryOutcome::Quit;
        const auto character = static_cast<char>(key & 0xFF);
        if (!IsDigit(character)) break;
        bios_.TeletypeOutput(character, EchoPage, EchoColour);
        const auto digit = static_cast<std::uint8_t>(character - '0');
        if (EntryValue == 0) {
            EntryValue = digit;  // a leading zero leaves it at 0: no digit held yet
            continue;
        }
        EntryValue = static_cast<std::uint8_t>((EntryValue << 4) | digit);
        // Turned from packed decimal into its number; a single digit is its number already.
        EntryValue = static_cast<std::uint8_t>((EntryValue >> 4) * 10 + (EntryValue & 0x0F));
        break;
    }
    return EntryOutcome::Number;
}

// The test of the top bit comes first and sees the register as the message found it.
template <DosBios Services> void Sigcalc<Services>::SignatureStep()
{
    if ((SignatureRegister & RegisterTopBit) != 0) SignatureRegister ^= FeedbackPattern;
    SignatureRegister ^= MessageCode;
    SignatureRegister = std::rotl(SignatureRegister, 1);
}

// "  SIGNATURE:", seven decimal characters, then the field again from position 1: its
// leading blank, four hexadecimal digits, "h" and the LF CR that ends the line.
template <DosBios Services> void Sigcalc<Services>::PrintSignature()
{
    FormatDecimal(SignatureRegister);
    Field(8) = '$';
    bios_.PrintString(SignatureLabel);
    bios_.PrintString(FieldUpTo(8));

    FormatHexadecimal(SignatureRegister);
    Field(6) = 'h';
    Field(7) = '\n';
    Field(8) = '\r';
    Field(9) = '$';
    bios_.PrintString(FieldUpTo(9));
}

// Right-aligned into positions 1 to 7; a value has at most five digits, so position 1
// is always a blank. The blanks go in first, as one fixed-length fill; then the digits from
// the right, two at a time while more than two are left.
template <DosBios Services> void Sigcalc<Services>::FormatDecimal(std::uint16_t value)
{
    std::memset(OutputField, ' ', 7);
    unsigned rest = value;
    int position = 6;
    while (rest >= 100) {
        PutPair(position, DecimalPairs, rest % 100);
        rest /= 100;
        position -= 2;
    }
    if (rest >= 10) PutPair(position, DecimalPairs, rest);
    else Field(position + 1) = static_cast<char>('0' + rest);
}

// Positions 2 to 5, most significant digit first: the high byte's two, then the low byte's.
template <DosBios Services> void Sigcalc<Services>::FormatHexadecimal(std::uint16_t value)
{
    PutPair(2, HexadecimalPairs, value >> 8);
    PutPair(4, HexadecimalPairs, value & 0xFF);
}

}  // namespace sigcalc
