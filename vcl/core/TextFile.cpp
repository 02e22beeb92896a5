#include "TextFile.h"

#include "Exceptions.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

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

namespace {

// The errno that refuses a file of this kind as the target, or 0 when it is written.
int RefusalOf(mode_t mode)
{
    if (S_ISDIR(mode)) return EISDIR;
    if (S_ISFIFO(mode) || S_ISSOCK(mode)) return ENXIO;
    return 0;
}

void Refuse(int errnoValue)
{
    if (errnoValue != 0) throw EInOutError::FromErrno(errnoValue);
}

}  // namespace

TextFileWriter::TextFileWriter(const std::string& path)
{
    // Looked at before the open, so that a FIFO's reader is not even woken. The name may change
    // in between; what the open found shows at the first write (Put).
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) Refuse(RefusalOf(status.st_mode));
    file_ = posix::OpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!file_.Valid()) throw EInOutError::FromErrno(errno);
}

TextFileWriter::~TextFileWriter() = default;

// Files and most devices are written at a place. A pipe, a socket or a terminal refuses that
// before it takes a byte; only then is it looked at, and of those only a terminal is written, in
// order. So a FIFO put at the name after the look gets nothing, and no call is spent on the
// common case.
int TextFileWriter::Put(std::string_view bytes)
{
    if (!inOrder_) {
        const int failure = posix::WriteAllAt(file_.Get(), bytes, placed_);
        if (failure != ESPIPE) return failure;
        if (const int refusal = RefusalOfOpened()) return refusal;
        inOrder_ = true;
    }
    return posix::WriteAll(file_.Get(), bytes);
}

int TextFileWriter::RefusalOfOpened() const
{
    struct stat status {};
    if (::fstat(file_.Get(), &status) != 0) return errno;
    return RefusalOf(status.st_mode);
}

void TextFileWriter::Flush()
{
    Refuse(Put(std::string_view(buffer_.get(), used_)));
    used_ = 0;
}

void TextFileWriter::Close()
{
    try {
        Flush();
        // An empty file took no write that could tell what it is.
        if (placed_ == 0 && !inOrder_) Refuse(RefusalOfOpened());
    } catch (...) {
        file_.Close();
        throw;
    }
    Refuse(file_.Close());
}

}  // namespace vcl
