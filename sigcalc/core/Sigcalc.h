#pragma once

#include <cstdint>

#include "DosBios.h"

namespace sigcalc {

// The calculator's whole state and its routines; all input and output go through `DosBios`.
class Sigcalc {
public:
    explicit Sigcalc(DosBios& dosBios) : bios(dosBios) {}

    // The dialogue: introduction, then message after message until Ctrl+X ends the program.
    void Run();

private:
    enum class EntryOutcome { Number, Clear, Quit };

    EntryOutcome EnterMessages();
    EntryOutcome ReadNumber();
    void SignatureStep();
    void PrintSignature();
    void FormatDecimal(std::uint16_t value);
    void FormatHexadecimal(std::uint16_t value);
    // OutputField by position, numbered from 1.
    char& Field(int position) { return OutputField[position - 1]; }

    DosBios& bios;
    std::uint16_t SignatureRegister = 0;
    std::uint8_t EntryValue = 0;    // while typed, up to two digits packed as decimal digits
    std::uint8_t MessageCode = 0;   // node in bits 7-3, terminal in bits 2-1
    char OutputField[9] = {};       // the signature as printed, "$"-ended
};

}  // namespace sigcalc
