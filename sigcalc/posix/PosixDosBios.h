#pragma once

#include <cstdint>

#include "DosBios.h"
#include "Keyboard.h"
#include "Output.h"
#include "Terminal.h"

namespace sigcalc {

// The DOS and BIOS services over POSIX: keys from standard input, texts to standard
// output, the echo to the controlling terminal (else standard error, never standard output).
class PosixDosBios final : public DosBios {
public:
    PosixDosBios();
    ~PosixDosBios() override;
    PosixDosBios(const PosixDosBios&) = delete;
    PosixDosBios& operator=(const PosixDosBios&) = delete;

    void PrintString(const char* dollarTerminated) override;
    KeyCode ReadKey() override;
    void TeletypeOutput(char character, std::uint8_t page, std::uint8_t colour) override;
    void TerminateProcess(std::uint8_t exitCode) override;

    int ExitCode() const { return exitCode; }

private:
    void FlushAll();

    RawTerminal terminal;  // first: raw before anything is shown, restored after all is
    OutputBuffer standardOutput;
    int displayFd;
    bool displayIsTerminal;
    OutputBuffer display;
    // With standard output on a terminal, the texts and the echo meet on one screen and
    // must reach it in the order written; elsewhere each stream keeps its own order.
    bool screenShared;
    KeyboardInput keyboard;
    int exitCode = 0;
};

}  // namespace sigcalc
