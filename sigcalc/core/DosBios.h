#pragma once
// The DOS and BIOS services the calculator is written against, and the key codes and texts they pass.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sigcalc {

// A PC key code as the BIOS keyboard read returns it: scan code in the high byte,
// character code in the low byte.
using KeyCode = std::uint16_t;

// A "$"-ended text as the DOS print-string call takes it. Where its "$" stands is known
// before the call, not searched for on every print: for a fixed text it is found at
// compile time (a fixed text without a "$" does not compile); a field laid out at run time
// is named with the place its writer has just put the "$".
class DollarText {
public:
    template <std::size_t Size>
    consteval DollarText(const char (&fixedText)[Size]) : DollarText(fixedText, LengthBeforeDollar(fixedText))
    {}

    static constexpr DollarText EndingAt(const char* field, std::size_t dollarIndex) { return {field, dollarIndex}; }

    // The characters before the "$"; the "$" follows them.
    constexpr std::string_view Characters() const { return {start_, length_}; }

private:
    constexpr DollarText(const char* text, std::size_t lengthBeforeDollar) : start_(text), length_(lengthBeforeDollar)
    {}

    static constexpr std::size_t LengthBeforeDollar(const char* text)
    {
        std::size_t length = 0;
        while (text[length] != '$') ++length;
        return length;
    }

    const char* start_;
    std::size_t length_;
};

// The four DOS and BIOS services the calculator calls; everything it does outside its
// own values goes through them. A static interface: the calculator is built for one set of
// services, so its hot loop pays no call through a table.
template <typename Services>
concept DosBios = requires(Services& services, DollarText text, char character, std::uint8_t byte)
{
    // DOS print string (INT 21h, AH=09h): writes the characters before the "$" to standard output.
    services.PrintString(text);

    // BIOS keyboard read (INT 16h, AH=00h): waits for the next key, takes it, shows nothing.
    {
        services.ReadKey()
        } -> std::same_as<KeyCode>;

    // BIOS teletype output (INT 10h, AH=0Eh): shows one character at the display's cursor
    // and moves the cursor on; nothing of it reaches standard output.
    services.TeletypeOutput(character, byte, byte);

    // DOS terminate process (INT 21h, AH=4Ch). The caller makes no further call after it.
    services.TerminateProcess(byte);
};

}  // namespace sigcalc
