#include "Output.h"

#include <cerrno>

#include <unistd.h>

namespace sigcalc {

void OutputBuffer::WriteLarge(const char* bytes, std::size_t length)
{
    Flush();
    if (length > buffer.size()) {
        WriteOut(bytes, length);
        return;
    }
    std::memcpy(buffer.data() + used, bytes, length);
    used = length;
}

void OutputBuffer::Flush()
{
    WriteOut(buffer.data(), used);
    used = 0;
}

// The program examines no result of its output; a failed write drops the rest.
void OutputBuffer::WriteOut(const char* bytes, std::size_t length) const
{
    if (fd < 0) {
        return;
    }
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace sigcalc
