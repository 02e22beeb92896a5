#pragma once
// Where a process or thread the test feeds is waiting, as Linux shows it, and whether a pipe it
// reads has been emptied: the test writes more only once the reader has taken all and waits.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/types.h>

namespace sigcalc::testing_support {

// The system call a task waits in and its first argument (a descriptor, for a read).
struct WaitingCall {
    long number = -1;  // -1: stopped outside any system call
    unsigned long long firstArgument = 0;
};

// What /proc/<task>/syscall shows of `task`, a process or a thread of this one; nothing while it
// runs, or once it has gone.
inline std::optional<WaitingCall> CallWaitedIn(pid_t task)
{
    std::ifstream file("/proc/" + std::to_string(task) + "/syscall");
    WaitingCall call;
    std::string firstArgument;
    if (!(file >> call.number >> firstArgument)) return std::nullopt;
    call.firstArgument = std::strtoull(firstArgument.c_str(), nullptr, 16);
    return call;
}

inline bool IsPoll(const WaitingCall& call)
{
#ifdef SYS_poll
    if (call.number == SYS_poll) return true;
#endif
    return call.number == SYS_ppoll;
}

inline bool IsReadOf(const WaitingCall& call, int fd)
{
    return call.number == SYS_read && call.firstArgument == static_cast<unsigned long long>(fd);
}

// True when nothing written into the pipe of `end` (either end) is left unread.
inline bool PipeEmpty(int end)
{
    int waiting = 0;
    return ioctl(end, FIONREAD, &waiting) == 0 && waiting == 0;
}

}  // namespace sigcalc::testing_support
