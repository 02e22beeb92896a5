#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vcl::posix {

int FileDescriptor::Close() noexcept
{
    if (fd_ < 0) return 0;
    // close() is not retried on EINTR: the descriptor is gone either way.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return errno;
    return 0;
}

FileDescriptor OpenWithoutWaiting(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

namespace {

// Writes every byte through write, which takes what it can and gives how much that was.
template <typename Write> int WriteEvery(std::string_view bytes, Write write)
{
    while (!bytes.empty()) {
        const ssize_t put = write(bytes);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        // Only files and devices are written here (the text file refuses FIFOs and sockets), so one that
        // takes nothing without an error has no room left: the user can mend that, and is told "Disk full".
        if (put == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes)
{
    return WriteEvery(
        bytes, [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

int WriteAllAt(int fd, std::string_view bytes, off_t& offset)
{
    return WriteEvery(
        bytes,
        [fd, &offset](std::string_view rest) {
            const ssize_t put = ::pwrite(fd, rest.data(), rest.size(), offset);
            if (put > 0) offset += put;
            return put;
        });
}

ReadOutcome ReadBounded(int fd, std::string& text, std::size_t limit)
{
    char buffer[16 * 1024];
    for (;;) {
        const std::size_t room = limit > text.size() ? limit - text.size() : 0;
        // One byte past the bound tells a file of exactly the bound from a larger one.
        const std::size_t wanted = room == 0 ? 1 : std::min(room, sizeof buffer);
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadOutcome::Failed;
        if (got == 0) return ReadOutcome::Whole;
        if (room == 0) return ReadOutcome::Cut;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace vcl::posix
