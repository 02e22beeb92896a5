#include "Output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace sigcalc {

void OutputBuffer::WriteLarge(const char* bytes, std::size_t length)
{
    Flush();
    if (length > static_cast<std::size_t>(end_ - next_)) {
        WriteOut(bytes, length);
        return;
    }
    std::memcpy(next_, bytes, length);
    next_ += length;
}

void OutputBuffer::Flush()
{
    WriteOut(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
    next_ = buffer_.get();
}

void OutputBuffer::WriteOut(const char* bytes, std::size_t length)
{
    if (writeError_ != 0 || length == 0) return;
    if (brokenPipe_ == BrokenPipe::EndsProgram) {
        writeError_ = WriteAll(fd_, bytes, length);
        return;
    }
    // A reader that has gone makes this write fail with EPIPE, not end the program. SIGPIPE is
    // held back meanwhile rather than ignored, so that one another process sends during the write
    // still ends the program once the write is over; only the write's own is taken away.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t waiting;
    const bool sentBefore = sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE) == 1;
    writeError_ = WriteAll(fd_, bytes, length);
    if (writeError_ == EPIPE && !sentBefore) {
        const timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {}
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// A descriptor left non-blocking by whoever shares it is waited for when it is full, as
// a blocking one would be: its reader is only slower than we are.
int WriteAll(int fd, const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{fd, POLLOUT, 0};
            poll(&output, 1, -1);
            continue;
        }
        if (written <= 0) {
            // A write that takes nothing of a non-empty piece would never end. Standard output may be
            // any stream, a pipe or a terminal as well as a file, so nothing taken says only that the
            // write failed: EIO, not a full disk.
            return written < 0 ? errno : EIO;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

void ReportFailure(const char* failure, int error)
{
    // A standard error nobody reads must not turn the exit status into a SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Through stdio (unbuffered on standard error), whose checked printf the hardened build uses.
    std::fprintf(stderr, "sigcalc: cannot %s: %s\n", failure, std::strerror(error));
}

}  // namespace sigcalc
