#pragma once
// Whole files as tests put them and read them back, the descriptors a process holds open, and a
// socket file such as a server leaves.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace torwick::testing {

// The bytes of a regular file; "" when there is none, and for anything else (the read of a FIFO
// would wait for a writer).
std::string FileBytes(const std::filesystem::path& path);

// `bytes` as the whole of the file, made or cut to them.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// How many descriptors this process holds open, as /proc shows them.
std::size_t OpenDescriptorCount();

// A Unix socket bound to a name in the file system, open for as long as this lives; the socket
// file stays after it.
class BoundSocket {
public:
    explicit BoundSocket(const std::filesystem::path& path);
    ~BoundSocket();
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    // Empty when the socket is bound; else why not.
    const std::string& Failure() const { return failure_; }

private:
    int fd_ = -1;
    std::string failure_;
};

}  // namespace torwick::testing
