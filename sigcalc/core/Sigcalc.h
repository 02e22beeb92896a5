#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ControlKeys.h"
#include "DialogueTexts.h"
#include "DosBios.h"

namespace sigcalc {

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
    static constexpr char HexDigits[] = "0123456789ABCDEF";

    EntryOutcome EnterMessages();
    EntryOutcome ReadNumber();
    void SignatureStep();
    void PrintSignature();
    void FormatDecimal(std::uint16_t value);
    void FormatHexadecimal(std::uint16_t value);
    // OutputField by position, numbered from 1.
    char& Field(int position) { return OutputField[position - 1]; }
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
        if (EnterMessages() == EntryOutcome::Quit) {
            break;
        }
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
        if (const EntryOutcome outcome = ReadNumber(); outcome != EntryOutcome::Number) {
            return outcome;
        }
        MessageCode = static_cast<std::uint8_t>((EntryValue % 32) << 3);

        bios_.PrintString(TerminalPrompt);
        if (const EntryOutcome outcome = ReadNumber(); outcome != EntryOutcome::Number) {
            return outcome;
        }
        // Terminal 0 gives 3: the subtraction wraps in eight bits.
        const auto terminalBits = static_cast<std::uint8_t>(EntryValue - 1) % 4;
        MessageCode = static_cast<std::uint8_t>(MessageCode | (terminalBits << 1));

        SignatureStep();
        PrintSignature();
    }
}

// Up to two significant digits, packed as decimal digits while typed; a second digit
// ends the entry at once, any other key ends it unseen.
template <DosBios Services> typename Sigcalc<Services>::EntryOutcome Sigcalc<Services>::ReadNumber()
{
    EntryValue = 0;
    for (;;) {
        const KeyCode key = bios_.ReadKey();
        if (key == keys::Clear) {
            return EntryOutcome::Clear;
        }
        if (key == keys::Quit) {
            return EntryOutcome::Quit;
        }
        const auto character = static_cast<char>(key & 0xFF);
        if (!IsDigit(character)) {
            break;
        }
        bios_.TeletypeOutput(character, EchoPage, EchoColour);
        const auto digit = static_cast<std::uint8_t>(character - '0');
        if (EntryValue == 0) {
            EntryValue = digit;  // a leading zero leaves it at 0: no digit held yet
            continue;
        }
        EntryValue = static_cast<std::uint8_t>((EntryValue << 4) | digit);
        break;
    }
    EntryValue = static_cast<std::uint8_t>((EntryValue >> 4) * 10 + (EntryValue & 0x0F));
    return EntryOutcome::Number;
}

// The test of the top bit comes first and sees the register as the message found it.
template <DosBios Services> void Sigcalc<Services>::SignatureStep()
{
    if ((SignatureRegister & RegisterTopBit) != 0) {
        SignatureRegister ^= FeedbackPattern;
    }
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
// is always a blank. The blanks go in first, as one fixed-length fill.
template <DosBios Services> void Sigcalc<Services>::FormatDecimal(std::uint16_t value)
{
    std::memset(OutputField, ' ', 7);
    int position = 7;
    do {
        Field(position) = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
        --position;
    } while (value != 0);
}

// Positions 2 to 5, most significant digit first.
template <DosBios Services> void Sigcalc<Services>::FormatHexadecimal(std::uint16_t value)
{
    for (int position = 2; position <= 5; ++position) {
        const int shift = 4 * (5 - position);
        Field(position) = HexDigits[(value >> shift) & 0x0F];
    }
}

}  // namespace sigcalc
