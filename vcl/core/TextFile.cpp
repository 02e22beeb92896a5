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
    // Looked at before the open, so that a FIFO's reader is not even woken; and again after it,
    // since the name may have changed in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) Refuse(RefusalOf(status.st_mode));
    file_ = posix::OpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!file_.Valid()) throw EInOutError::FromErrno(errno);
    if (::fstat(file_.Get(), &status) != 0) throw EInOutError::FromErrno(errno);
    Refuse(RefusalOf(status.st_mode));
}

TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::Flush()
{
    const int failure = posix::WriteAll(file_.Get(), std::string_view(buffer_.get(), used_));
    if (failure != 0) throw EInOutError::FromErrno(failure);
    used_ = 0;
}

void TextFileWriter::Close()
{
    try {
        Flush();
    } catch (...) {
        file_.Close();
        throw;
    }
    Refuse(file_.Close());
}

}  // namespace vcl
