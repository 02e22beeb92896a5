#pragma once
// The runtime's text-file output: a buffered stream written in one forward pass.
// Every step is checked as it happens and a failure raises EInOutError; the file
// is released on every path, also when the caller never reaches Close.

#include "FileDescriptor.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace vcl {

class TextFileWriter {
public:
    // Creates the file empty, replacing one of that name (the runtime's Rewrite). Only a
    // regular file or a device is written: a directory is refused with EISDIR, and a FIFO or a
    // socket, which would make the writer wait for another process, with ENXIO, as the
    // system's own non-waiting open refuses them. Nothing is opened in a way that can wait.
    explicit TextFileWriter(const std::string& path);
    ~TextFileWriter();  // releases the file without writing what is still buffered
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void Close();

    // The free rest of the buffer, at least length bytes, to compose in place; Commit says
    // how many were used.
    std::span<char> Room(std::size_t length)
    {
        if (length > BufferSize - used_) Flush();
        return {buffer_.get() + used_, BufferSize - used_};
    }
    void Commit(std::size_t length) { used_ += length; }

    // Large enough that the system calls cost little beside composing the text.
    static constexpr std::size_t BufferSize = 1024 * 1024;

private:
    void Flush();
    int Put(std::string_view bytes);
    int RefusalOfOpened() const;

    posix::FileDescriptor file_;
    off_t placed_ = 0;      // bytes written at their place
    bool inOrder_ = false;  // a terminal: written without places
    std::size_t used_ = 0;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(BufferSize);
};

}  // namespace vcl
