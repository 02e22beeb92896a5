#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace sigcalc {

// Stands in for the console's character output: bytes gathered here and written out in
// large pieces, so a scripted run costs few system calls. A negative fd writes nothing.
class OutputBuffer {
public:
    // What a write to a pipe nobody reads does: end the program by SIGPIPE, as output
    // does, or fail like any other write, as the echo must (it is for the eye only).
    enum class BrokenPipe { EndsProgram, FailsWrite };

    OutputBuffer(int outputFd, BrokenPipe brokenPipe) : fd_(outputFd), brokenPipe_(brokenPipe) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Write(const char* bytes, std::size_t length)
    {
        if (length <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, bytes, length);
            used_ += length;
            return;
        }
        WriteLarge(bytes, length);
    }
    void Put(char byte)
    {
        if (used_ == buffer_.size()) {
            Flush();
        }
        buffer_[used_++] = byte;
    }
    void Flush();

    // The errno of the first write that failed, 0 while none has. After a failure the
    // bytes are dropped: what reached the file stays a prefix of what was written.
    int WriteError() const { return writeError_; }

private:
    void WriteLarge(const char* bytes, std::size_t length);
    void WriteOut(const char* bytes, std::size_t length);
    void WriteAll(const char* bytes, std::size_t length);

    int fd_;
    BrokenPipe brokenPipe_;
    int writeError_ = 0;
    std::array<char, 65536> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace sigcalc
