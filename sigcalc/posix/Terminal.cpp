#include "Terminal.h"

#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace sigcalc {
namespace {

/* ======================= State the signal handlers share =================== */

// Set before any handler is installed, then changed only with every signal blocked or
// inside a handler, which runs with every signal blocked too (the stop handler, once
// continued, all but its own signal).
int terminalFd = -1;
termios originalSettings{};
volatile std::sig_atomic_t terminalIsRaw = 0;
// Once the program is on its way out the terminal stays as restored, whatever comes.
volatile std::sig_atomic_t leaving = 0;

// Every signal whose default action ends the process; SIGKILL cannot be caught. SIGPIPE
// is among them: a closed output pipe must not leave the terminal raw either.
constexpr int EndingSignals[] = {
    SIGHUP,
    SIGINT,
    SIGQUIT,
    SIGILL,
    SIGTRAP,
    SIGABRT,
    SIGBUS,
    SIGFPE,
    SIGUSR1,
    SIGSEGV,
    SIGUSR2,
    SIGPIPE,
    SIGALRM,
    SIGTERM,
    SIGXCPU,
    SIGXFSZ,
    SIGVTALRM,
    SIGPROF,
    SIGPOLL,
    SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// The signals whose default action stops the process, SIGSTOP aside (it cannot be caught).
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Blocks every signal for the life of the object, so the main line and the handlers never
// change the shared state at the same time.
class AllSignalsBlocked {
public:
    AllSignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous_);
    }
    ~AllSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t previous_{};
};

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

// Everything below is async-signal-safe: the handlers call it.

bool ApplySettings(const termios& settings)
{
    int result = 0;
    do {
        result = tcsetattr(terminalFd, TCSANOW, &settings);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// A process in the background leaves the terminal to the foreground; it gets its turn
// when it is brought to the foreground, which continues it.
bool InForeground()
{
    const pid_t foreground = tcgetpgrp(terminalFd);
    return foreground < 0 || foreground == getpgrp();
}

// Settings are read afresh whenever the terminal is not raw: after a stop the operator
// may have changed them, and they are what the program must leave behind.
void EnterRawMode()
{
    if (leaving != 0 || !InForeground()) return;
    const bool wasRaw = terminalIsRaw != 0;
    if (!wasRaw && tcgetattr(terminalFd, &originalSettings) != 0) return;
    // The stop handler gets here with its own signal unblocked: marked raw before the
    // switch, so a second stop in between still restores.
    terminalIsRaw = 1;
    if (!ApplySettings(RawSettings(originalSettings)) && !wasRaw) terminalIsRaw = 0;
}

/* ======================= The one place that restores ====================== */

void RestoreTerminalSettings()
{
    if (terminalIsRaw == 0) return;
    ApplySettings(originalSettings);
    terminalIsRaw = 0;
}

/* ======================= Signal handlers ================================== */

// Installed with SA_RESETHAND, so the raised signal meets its default action as soon as
// the handler returns: the process ends as the signal meant it to, core and all.
void RestoreAndEnd(int signalNumber)
{
    leaving = 1;
    RestoreTerminalSettings();
    std::raise(signalNumber);
}

void InstallStopHandler(int signalNumber);

// Stops by the signal's own default action, so whoever waits sees which signal it was.
// Where nothing may stop the process (an orphaned process group) the raise returns at once.
void RestoreAndStop(int signalNumber)
{
    const int savedErrno = errno;
    RestoreTerminalSettings();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t stopSignal;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, signalNumber);
    sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);
    std::raise(signalNumber);
    InstallStopHandler(signalNumber);
    EnterRawMode();
    errno = savedErrno;
}

// Also after SIGSTOP, which no handler sees: the shell may have reset the terminal.
void ReenterRawMode(int /*signalNumber*/)
{
    const int savedErrno = errno;
    EnterRawMode();
    errno = savedErrno;
}

void Install(int signalNumber, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

void InstallStopHandler(int signalNumber) { Install(signalNumber, RestoreAndStop, SA_RESTART); }

bool IgnoredAtStart(int signalNumber)
{
    struct sigaction current {};
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// A signal ignored by whoever started us stays ignored.
void InstallHandlers()
{
    const auto installUnlessIgnored = [](int signalNumber, void (*handler)(int), int flags) {
        if (!IgnoredAtStart(signalNumber)) Install(signalNumber, handler, flags);
    };
    for (const int signalNumber : EndingSignals) installUnlessIgnored(signalNumber, RestoreAndEnd, SA_RESETHAND);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        installUnlessIgnored(signalNumber, RestoreAndEnd, SA_RESETHAND);
    for (const int signalNumber : StoppingSignals) installUnlessIgnored(signalNumber, RestoreAndStop, SA_RESTART);
    installUnlessIgnored(SIGCONT, ReenterRawMode, SA_RESTART);
}

}  // namespace

RawTerminal::RawTerminal(int fd)
{
    termios current{};
    if (tcgetattr(fd, &current) != 0) return;
    isTerminal_ = true;
    const AllSignalsBlocked blocked;
    terminalFd = fd;
    InstallHandlers();
    EnterRawMode();
}

RawTerminal::~RawTerminal() { Restore(); }

void RawTerminal::Restore()
{
    if (!isTerminal_) return;
    const AllSignalsBlocked blocked;
    leaving = 1;
    RestoreTerminalSettings();
}

}  // namespace sigcalc
