#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "DosBios.h"
#include "KeyDecoder.h"

namespace sigcalc {

// Stands in for the BIOS keyboard buffer: the bytes of standard input, read in large
// pieces and handed out one key at a time.
class KeyboardInput {
public:
    KeyboardInput(int inputFd, bool inputIsTerminal) : fd(inputFd), isTerminal(inputIsTerminal) {}

    // Takes the next key into `key`, if the bytes read so far hold a whole one.
    bool TakeKey(KeyCode& key)
    {
        if (begin != end && IsSingleByteKey(buffer[begin])) {
            key = AsciiKeyCode(buffer[begin++]);
            return true;
        }
        return TakeDecodedKey(key);
    }

    // True once the input has ended (or failed) and every byte read has been taken.
    bool AtEnd() const { return endOfInput && begin == end; }

    // Blocks until more bytes come. On a terminal, a key already begun (an Escape, the
    // start of a sequence) gets only a short wait for the rest; after it the bytes count
    // as they stand. Other input is never timed: its keys end by their structure alone.
    void WaitForBytes();

private:
    bool TakeDecodedKey(KeyCode& key);
    bool WaitBriefly() const;
    void ReadMore();

    int fd;
    bool isTerminal;
    std::array<std::uint8_t, 65536> buffer{};
    std::size_t begin = 0;
    std::size_t end = 0;
    bool endOfInput = false;
    bool takePendingAsItStands = false;
};

}  // namespace sigcalc
