#pragma once
// The runtime's text-file output: a buffered stream written in one forward pass.
// Every step is checked as it happens and a failure raises EInOutError; the file
// is released on every path, also when the caller never reaches Close.

#include <cstddef>
#include <memory>
#include <string>

namespace vcl {

class TextFileWriter {
public:
    // Creates the file empty, replacing one of that name (the runtime's Rewrite).
    explicit TextFileWriter(const std::string& path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void Close();

    // Room for up to length bytes composed in place; Commit says how many were used.
    char* Reserve(std::size_t length)
    {
        if (length > BufferSize - used_) Flush();
        return buffer_.get() + used_;
    }
    void Commit(std::size_t length) { used_ += length; }

private:
    void Flush();
    void Release() noexcept;

    int fd_ = -1;
    std::size_t used_ = 0;
    // Large enough that the system calls cost little beside composing the text.
    static constexpr std::size_t BufferSize = 1024 * 1024;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(BufferSize);
};

}  // namespace vcl
