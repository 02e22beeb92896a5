#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace sigcalc {

// Stands in for the console's character output: bytes gathered here and written out in
// large pieces, so a scripted run costs few system calls. A negative fd writes nothing.
class OutputBuffer {
public:
    explicit OutputBuffer(int outputFd) : fd(outputFd) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Write(const char* bytes, std::size_t length)
    {
        if (length <= buffer.size() - used) {
            std::memcpy(buffer.data() + used, bytes, length);
            used += length;
            return;
        }
        WriteLarge(bytes, length);
    }
    void Put(char byte)
    {
        if (used == buffer.size()) {
            Flush();
        }
        buffer[used++] = byte;
    }
    void Flush();
    bool HasPending() const { return used != 0; }

private:
    void WriteLarge(const char* bytes, std::size_t length);
    void WriteOut(const char* bytes, std::size_t length) const;

    int fd;
    std::array<char, 65536> buffer{};
    std::size_t used = 0;
};

}  // namespace sigcalc
