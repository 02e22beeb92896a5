#include "Output.h"

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace sigcalc {

void OutputBuffer::WriteLarge(const char* bytes, std::size_t length)
{
    Flush();
    if (length > capacity_) {
        WriteOut(bytes, length);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes, length);
    used_ = length;
}

void OutputBuffer::Flush()
{
    WriteOut(buffer_.get(), used_);
    used_ = 0;
}

void OutputBuffer::WriteOut(const char* bytes, std::size_t length)
{
    if (fd_ < 0 || writeError_ != 0 || length == 0) {
        return;
    }
    if (brokenPipe_ == BrokenPipe::EndsProgram) {
        WriteAll(bytes, length);
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGPIPE, &ignore, &previous);
    WriteAll(bytes, length);
    sigaction(SIGPIPE, &previous, nullptr);
}

void OutputBuffer::WriteAll(const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd_, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that takes nothing of a non-empty piece would never end.
            writeError_ = written < 0 ? errno : EIO;
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace sigcalc
