#pragma once
// Writing out: the whole write, the one failure message on standard error, and the output buffers.

#include <cstddef>
#include <cstring>
#include <memory>

namespace sigcalc {

// Writes all `length` bytes to `fd`; returns 0, or the errno of the write that failed.
int WriteAll(int fd, const char* bytes, std::size_t length);

// What failed, as the message on standard error names it.
inline constexpr const char* OutputFailure = "write to standard output";
inline constexpr const char* InputFailure = "read standard input";

// Tells on standard error that `failure` could not be done: "sigcalc: cannot <failure>: <reason>".
void ReportFailure(const char* failure, int error);

// Stands in for the console's character output: bytes gathered here and written out in
// large pieces, so a scripted run costs few system calls.
class OutputBuffer {
public:
    // What a write to a pipe nobody reads does: end the program by SIGPIPE, as output
    // does, or fail like any other write, as the echo must (it is for the eye only).
    enum class BrokenPipe { EndsProgram, FailsWrite };

    OutputBuffer(int outputFd, BrokenPipe brokenPipe, std::size_t capacity)
        : fd_(outputFd),
          brokenPipe_(brokenPipe),
          buffer_(std::make_unique_for_overwrite<char[]>(capacity)),
          next_(buffer_.get()),
          end_(buffer_.get() + capacity)
    {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Write(const char* bytes, std::size_t length)
    {
        if (length <= static_cast<std::size_t>(end_ - next_)) {
            std::memcpy(next_, bytes, length);
            next_ += length;
            return;
        }
        WriteLarge(bytes, length);
    }
    void Put(char byte)
    {
        if (next_ == end_) Flush();
        *next_++ = byte;
    }
    void Flush();

    // The errno of the first write that failed, 0 while none has. After a failure the
    // bytes are dropped: what reached the file stays a prefix of what was written.
    int WriteError() const { return writeError_; }

private:
    void WriteLarge(const char* bytes, std::size_t length);
    void WriteOut(const char* bytes, std::size_t length);

    int fd_;
    BrokenPipe brokenPipe_;
    int writeError_ = 0;
    std::unique_ptr<char[]> buffer_;
    char* next_;  // where the next byte goes
    char* const end_;
};

}  // namespace sigcalc
