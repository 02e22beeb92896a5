#include "PosixDosBios.h"

#include "CharacterSet.h"
#include "ControlKeys.h"

#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sigcalc {
namespace {

// Pieces of standard output: to a pipe, no larger than it holds, so the program and its
// reader work side by side; to a file, large ones, as a scripted run writing 64 KiB at a
// time to ext4 takes a third longer than one writing 1 MiB.
constexpr std::size_t StreamCapacity = 1 << 16;
constexpr std::size_t FileCapacity = 1 << 20;
constexpr std::size_t DisplayCapacity = 1 << 16;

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

// Above the standard descriptors: one of them closed by whoever started us must stay
// closed, not become the display.
int OpenTerminalForDisplay()
{
    const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return above;
}

// The echo of a scripted run is usually sent to /dev/null; then it need not be made.
bool IsNullDevice(int fd)
{
    struct stat status {};
    struct stat nullDevice {};
    return fstat(fd, &status) == 0 && stat("/dev/null", &nullDevice) == 0 && S_ISCHR(status.st_mode) &&
        S_ISCHR(nullDevice.st_mode) && status.st_rdev == nullDevice.st_rdev;
}

// The operator's display: the controlling terminal, else standard error unless that is
// standard output itself or /dev/null; -1 for none.
int OpenDisplay()
{
    if (const int terminalFd = OpenTerminalForDisplay(); terminalFd >= 0) return terminalFd;
    if (SameFile(STDERR_FILENO, STDOUT_FILENO) || IsNullDevice(STDERR_FILENO)) return -1;
    return STDERR_FILENO;
}

// Colour is for a terminal that shows it: not for one named "dumb", nor where no terminal
// type is known at all. One colour needs no terminal database.
bool TerminalShowsColour()
{
    const char* type = std::getenv("TERM");
    return type != nullptr && *type != '\0' && std::string_view(type) != "dumb";
}

std::size_t StandardOutputCapacity()
{
    struct stat status {};
    const bool isFile = fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
    return isFile ? FileCapacity : StreamCapacity;
}

}  // namespace

PosixDosBios::PosixDosBios()
    : terminal_(STDIN_FILENO),
      standardOutput_(STDOUT_FILENO, OutputBuffer::BrokenPipe::EndsProgram, StandardOutputCapacity()),
      displayFd_(OpenDisplay()),
      displayIsTerminal_(displayFd_ >= 0 && isatty(displayFd_) == 1),
      displayShowsColour_(displayIsTerminal_ && TerminalShowsColour()),
      display_(displayFd_, OutputBuffer::BrokenPipe::FailsWrite, DisplayCapacity),
      screenShared_(isatty(STDOUT_FILENO) == 1),
      keyboard_(STDIN_FILENO, terminal_.IsTerminal(), LocaleCharacterSet())
{}

PosixDosBios::~PosixDosBios()
{
    FlushAll();
    if (displayFd_ > STDERR_FILENO) close(displayFd_);
}

KeyCode PosixDosBios::DecodeOrWaitForKey()
{
    for (;;) {
        if (const auto key = keyboard_.TakeKey()) return *key;
        if (keyboard_.AtEnd()) {
            if (const int error = keyboard_.ReadError(); error != 0) EndWithInputError(error);
            // At an exhausted input the BIOS would wait for ever; the program ends as on Ctrl+X.
            return keys::Quit;
        }
        FlushAll();
        keyboard_.WaitForBytes();
    }
}

// One display page; colour 2 is shown green where the display is a terminal with colours.
void PosixDosBios::ShowOnScreen(char character, std::uint8_t /*page*/, std::uint8_t colour)
{
    if (screenShared_) standardOutput_.Flush();
    const bool coloured = displayShowsColour_ && colour == Green;
    if (coloured) display_.Write(GreenForeground.data(), GreenForeground.size());
    display_.Put(character);
    if (coloured) display_.Write(DefaultForeground.data(), DefaultForeground.size());
    if (screenShared_) display_.Flush();
}

void PosixDosBios::TerminateProcess(std::uint8_t code)
{
    FlushAll();
    terminal_.Restore();
    exitCode_ = code;
}

void PosixDosBios::FlushAll()
{
    standardOutput_.Flush();
    if (const int error = standardOutput_.WriteError(); error != 0) EndWithOutputError(error);
    display_.Flush();
}

// The echo still waiting is dropped: the dialogue it belongs to is lost already.
void PosixDosBios::EndWithOutputError(int error)
{
    terminal_.Restore();
    ReportFailure(OutputFailure, error);
    _exit(1);
}

// A failed read is no end of the keys: what was written so far goes out, then the reason.
void PosixDosBios::EndWithInputError(int error)
{
    FlushAll();
    terminal_.Restore();
    ReportFailure(InputFailure, error);
    _exit(1);
}

}  // namespace sigcalc
