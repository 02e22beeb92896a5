#pragma once
// The calculator's DOS and BIOS services over a POSIX terminal and the standard streams.

#include "DosBios.h"
#include "Keyboard.h"
#include "Output.h"
#include "Terminal.h"

#include <cstdint>
#include <string_view>

namespace sigcalc {

// The DOS and BIOS services over POSIX: keys from standard input, texts to standard
// output, the echo to the controlling terminal (else standard error, never standard output).
// The calls of a scripted run stay inline; waiting, colour and the end are out of line.
class PosixDosBios {
public:
    PosixDosBios();
    ~PosixDosBios();
    PosixDosBios(const PosixDosBios&) = delete;
    PosixDosBios& operator=(const PosixDosBios&) = delete;

    void PrintString(DollarText text)
    {
        const std::string_view characters = text.Characters();
        standardOutput_.Write(characters.data(), characters.size());
    }

    // A key that is one byte by itself is taken here; a key for the decoder, and the wait
    // for more bytes, out of line. Output waits in its buffers until the program would
    // block: then the operator must see everything written so far.
    KeyCode ReadKey()
    {
        if (keyboard_.NextIsSingleByteKey()) return keyboard_.TakeSingleByteKey();
        return DecodeOrWaitForKey();
    }

    // A display that is no terminal and shares no screen takes the bare character; with
    // no display at all the echo is dropped here, before it costs a buffer.
    void TeletypeOutput(char character, std::uint8_t page, std::uint8_t colour)
    {
        if (displayFd_ < 0) return;
        if (screenShared_ || displayIsTerminal_) {
            ShowOnScreen(character, page, colour);
            return;
        }
        display_.Put(character);
    }

    void TerminateProcess(std::uint8_t exitCode);

    int ExitCode() const { return exitCode_; }

private:
    KeyCode DecodeOrWaitForKey();
    void ShowOnScreen(char character, std::uint8_t page, std::uint8_t colour);
    // Ends the program, with status 1, once a write to standard output has failed.
    void FlushAll();
    [[noreturn]] void EndWithOutputError(int error);
    [[noreturn]] void EndWithInputError(int error);

    RawTerminal terminal_;  // first: raw before anything is shown, restored after all is
    OutputBuffer standardOutput_;
    int displayFd_;
    bool displayIsTerminal_;
    bool displayShowsColour_;
    OutputBuffer display_;
    // With standard output on a terminal, the texts and the echo meet on one screen and
    // must reach it in the order written: each echo goes out at once, between the texts
    // before it and those after. Elsewhere each stream keeps its own order.
    bool screenShared_;
    KeyboardInput keyboard_;
    int exitCode_ = 0;
};

}  // namespace sigcalc
