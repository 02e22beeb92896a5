#include "Terminal.h"

#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace sigcalc {
namespace {

/* ======================= State the signal handlers read =================== */

// Written before any handler is installed, read by the handlers; plain data only.
int terminalFd = -1;
termios originalSettings{};
volatile std::sig_atomic_t terminalIsRaw = 0;

// Every signal whose default action ends the process while the operator may be typing.
// SIGPIPE is among them: a closed output pipe must not leave the terminal raw either.
constexpr int RestoringSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

/* ======================= The one place that restores ====================== */

// Async-signal-safe: tcsetattr is, and nothing else is called.
void RestoreTerminalSettings()
{
    if (terminalIsRaw == 0) {
        return;
    }
    const int savedErrno = errno;
    while (tcsetattr(terminalFd, TCSANOW, &originalSettings) != 0 && errno == EINTR) {}
    terminalIsRaw = 0;
    errno = savedErrno;
}

// The handler was installed with SA_RESETHAND, so the raised signal meets its default
// action as soon as the handler returns: the process ends as the signal meant it to.
void RestoreAndReraise(int signalNumber)
{
    RestoreTerminalSettings();
    std::raise(signalNumber);
}

void InstallRestoringHandlers()
{
    for (const int signalNumber : RestoringSignals) {
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;  // ignored by whoever started us: keep it that way
        }
        struct sigaction action {};
        action.sa_handler = RestoreAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signalNumber, &action, nullptr);
    }
}

/* ======================= Raw mode ========================================= */

// Only the line discipline changes. No control sequence is sent: the keypad stays in the
// mode the terminal has, numeric (its digits arrive as digits) or application (ESC O p to
// ESC O y, which the key decoder takes as digits too), so there is no mode to switch back.

termios RawSettings(termios settings)
{
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // Enter arrives as CR and Ctrl+J as LF, each its own key.
    settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    // All eight bits reach us: UTF-8 characters must stay whole.
    settings.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);
    // The screen gets our bytes unchanged: the LF CR and CR LF pairs are the program's own.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No echo (digits are echoed by the program alone), no line editing: key by key.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    // Ctrl+V and Ctrl+O are keys, not the literal-next and discard controls.
    settings.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    // ISIG stays on, so Ctrl+C remains the break key; Ctrl+Z is the clear key, not
    // suspend, and Ctrl+\ an ordinary key, not quit.
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    settings.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    settings.c_cc[VQUIT] = _POSIX_VDISABLE;
    // A read returns as soon as one byte is there, and waits for it without a timer.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return settings;
}

bool ApplySettings(int fd, const termios& settings)
{
    int result = 0;
    do {
        result = tcsetattr(fd, TCSANOW, &settings);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

RawTerminal::RawTerminal(int fd)
{
    termios current{};
    if (tcgetattr(fd, &current) != 0) {
        return;
    }
    isTerminal = true;
    terminalFd = fd;
    originalSettings = current;
    InstallRestoringHandlers();
    // Marked raw before the switch, so a signal arriving in between still restores.
    terminalIsRaw = 1;
    if (!ApplySettings(fd, RawSettings(current))) {
        terminalIsRaw = 0;
    }
}

RawTerminal::~RawTerminal() { Restore(); }

void RawTerminal::Restore() { RestoreTerminalSettings(); }

}  // namespace sigcalc
