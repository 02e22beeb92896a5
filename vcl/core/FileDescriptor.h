#pragma once
// The one POSIX file layer under the runtime's text files and the private profiles: an owning
// descriptor, an open that never waits, a write of all bytes and a bounded read. Each step
// retries an interrupted call and reports a failure by its errno value (0: success), taken
// right where it happened, so that no later call can overwrite it.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

namespace vcl::posix {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    bool Valid() const { return fd_ >= 0; }
    int Get() const { return fd_; }

    // Closes once; later calls do nothing. The errno of a failed close, else 0.
    int Close() noexcept;

private:
    int fd_ = -1;
};

// Opens with O_CLOEXEC, O_NONBLOCK and O_NOCTTY added to flags: the open never waits, as it
// would for a FIFO without its other end, and a terminal named so never becomes the
// controlling terminal. The descriptor stays non-blocking. On failure the descriptor is
// invalid and errno tells why.
FileDescriptor OpenWithoutWaiting(const std::string& path, int flags, mode_t mode = 0);

// Writes every byte. A write that takes nothing and reports no error meets a full device: ENOSPC.
int WriteAll(int fd, std::string_view bytes);
// The same at a place in the file, moved on by what was written. A pipe, a socket or a terminal
// has no places: ESPIPE, and nothing is written.
int WriteAllAt(int fd, std::string_view bytes, off_t& offset);

enum class ReadOutcome { Failed, Whole, Cut };

// Reads what is left into text until text holds limit bytes; Cut when there is more than that.
ReadOutcome ReadBounded(int fd, std::string& text, std::size_t limit);

}  // namespace vcl::posix
