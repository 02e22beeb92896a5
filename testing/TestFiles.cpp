#include "TestFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace torwick::testing {

std::string FileBytes(const std::filesystem::path& path)
{
    std::error_code ignored;
    // With the error_code overload, a failed lookup gives false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ignored)) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t OpenDescriptorCount()
{
    std::error_code ignored;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", ignored), end; entry != end;
         entry.increment(ignored))
        ++count;
    return count;
}

BoundSocket::BoundSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (fd_ < 0) failure_ = std::string("socket: ") + std::strerror(errno);
    else if (name.size() >= sizeof address.sun_path) failure_ = "the name is too long for a socket: " + name;
    else if (name.copy(address.sun_path, name.size());
             ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        failure_ = "cannot bind " + name + ": " + std::strerror(errno);
}

BoundSocket::~BoundSocket()
{
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace torwick::testing
