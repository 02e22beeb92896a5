#include "TextFile.h"

#include "Exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vcl {

EInOutError EInOutError::FromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return {3, "Invalid filename"};
    case EMFILE:
    case ENFILE:
        return {4, "Too many open files"};
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return {5, "File access denied"};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {101, "Disk full"};
    default:
        return {errnoValue, "I/O error " + std::to_string(errnoValue)};
    }
}

TextFileWriter::TextFileWriter(const std::string& path)
{
    do {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw EInOutError::FromErrno(errno);
}

TextFileWriter::~TextFileWriter() { Release(); }

void TextFileWriter::Flush()
{
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t written = ::write(fd_, buffer_.get() + done, used_ - done);
        if (written < 0 && errno == EINTR) continue;
        // A device that takes nothing and reports no error is full.
        if (written == 0) throw EInOutError::FromErrno(ENOSPC);
        if (written < 0) throw EInOutError::FromErrno(errno);
        done += static_cast<std::size_t>(written);
    }
    used_ = 0;
}

void TextFileWriter::Close()
{
    try {
        Flush();
    } catch (...) {
        Release();
        throw;
    }
    const int fd = fd_;
    fd_ = -1;
    // close() must not be retried on EINTR: the descriptor is gone either way.
    if (::close(fd) != 0 && errno != EINTR) throw EInOutError::FromErrno(errno);
}

void TextFileWriter::Release() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace vcl
