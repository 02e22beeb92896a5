#pragma once

#include <cstdint>

namespace sigcalc {

// A PC key code as the BIOS keyboard read returns it: scan code in the high byte,
// character code in the low byte.
using KeyCode = std::uint16_t;

// The four DOS and BIOS services the calculator calls; everything it does outside its
// own values goes through them.
class DosBios {
public:
    virtual ~DosBios() = default;

    // DOS print string (INT 21h, AH=09h): writes the characters before the "$" to standard output.
    virtual void PrintString(const char* dollarTerminated) = 0;

    // BIOS keyboard read (INT 16h, AH=00h): waits for the next key, takes it, shows nothing.
    virtual KeyCode ReadKey() = 0;

    // BIOS teletype output (INT 10h, AH=0Eh): shows one character at the display's cursor
    // and moves the cursor on; nothing of it reaches standard output.
    virtual void TeletypeOutput(char character, std::uint8_t page, std::uint8_t colour) = 0;

    // DOS terminate process (INT 21h, AH=4Ch). The caller makes no further call after it.
    virtual void TerminateProcess(std::uint8_t exitCode) = 0;
};

}  // namespace sigcalc
