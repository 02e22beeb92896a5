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
    KeyboardInput(int inputFd, bool inputIsTerminal) : fd_(inputFd), isTerminal_(inputIsTerminal) {}

    // Takes the next key into `key`, if the bytes read so far hold a whole one.
    bool TakeKey(KeyCode& key)
    {
        if (begin_ == end_) {
            return TakeDecodedKey(key);
        }
        const std::uint8_t first = buffer_[begin_];
        if (IsSingleByteKey(first)) {
            key = AsciiKeyCode(first);
            ++begin_;
            return true;
        }
        return TakeDecodedKey(key);
    }

    // True once the input has ended (or failed) and every byte read has been taken.
    bool AtEnd() const { return endOfInput_ && begin_ == end_; }

    // Blocks until more bytes come. On a terminal, a key already begun (an Escape, the
    // start of a sequence) gets only a short wait for the rest; after it the bytes count
    // as they stand. Other input is never timed: its keys end by their structure alone.
    void WaitForBytes();

private:
    bool TakeDecodedKey(KeyCode& key);
    bool WaitBriefly() const;
    void ReadMore();

    int fd_;
    bool isTerminal_;
    std::array<std::uint8_t, 65536> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool endOfInput_ = false;
    bool takePendingAsItStands_ = false;
};

}  // namespace sigcalc
