#include "PosixDosBios.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sigcalc {
namespace {

// At an exhausted input the BIOS would wait for ever; the program ends as on Ctrl+X.
constexpr KeyCode EndOfInputKey = 0x2D18;

constexpr std::uint8_t Green = 2;
constexpr std::string_view GreenForeground = "\x1b[32m";
constexpr std::string_view DefaultForeground = "\x1b[39m";

bool SameFile(int first, int second)
{
    struct stat firstStatus {};
    struct stat secondStatus {};
    return fstat(first, &firstStatus) == 0 && fstat(second, &secondStatus) == 0 &&
        firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

// The operator's display: the controlling terminal, else standard error unless that is
// standard output itself; -1 for none.
int OpenDisplay()
{
    const int terminalFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminalFd >= 0) {
        return terminalFd;
    }
    if (SameFile(STDERR_FILENO, STDOUT_FILENO)) {
        return -1;
    }
    return STDERR_FILENO;
}

}  // namespace

PosixDosBios::PosixDosBios()
    : terminal(STDIN_FILENO),
      standardOutput(STDOUT_FILENO),
      displayFd(OpenDisplay()),
      displayIsTerminal(displayFd >= 0 && isatty(displayFd) == 1),
      display(displayFd),
      screenShared(isatty(STDOUT_FILENO) == 1),
      keyboard(STDIN_FILENO, terminal.IsTerminal())
{}

PosixDosBios::~PosixDosBios()
{
    FlushAll();
    if (displayFd > STDERR_FILENO) {
        close(displayFd);
    }
}

KeyCode PosixDosBios::WaitForKey()
{
    KeyCode key = 0;
    for (;;) {
        if (keyboard.AtEnd()) {
            return EndOfInputKey;
        }
        FlushAll();
        keyboard.WaitForBytes();
        if (keyboard.TakeKey(key)) {
            return key;
        }
    }
}

// One display page; colour 2 is shown green where the display is a terminal.
void PosixDosBios::ShowOnScreen(char character, std::uint8_t /*page*/, std::uint8_t colour)
{
    if (screenShared) {
        standardOutput.Flush();
    }
    const bool coloured = displayIsTerminal && colour == Green;
    if (coloured) {
        display.Write(GreenForeground.data(), GreenForeground.size());
    }
    display.Put(character);
    if (coloured) {
        display.Write(DefaultForeground.data(), DefaultForeground.size());
    }
}

void PosixDosBios::TerminateProcess(std::uint8_t code)
{
    FlushAll();
    terminal.Restore();
    exitCode = code;
}

void PosixDosBios::FlushAll()
{
    standardOutput.Flush();
    display.Flush();
}

}  // namespace sigcalc
