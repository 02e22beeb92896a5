#pragma once
// Standard input as the BIOS keyboard buffer: bytes read in large pieces, handed out a key at a time.

#include "DosBios.h"
#include "KeyDecoder.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sigcalc {

// Stands in for the BIOS keyboard buffer: the bytes of standard input, read in large
// pieces and handed out one key at a time.
class KeyboardInput {
public:
    KeyboardInput(int inputFd, bool inputIsTerminal, CharacterSet characterSet = CharacterSet::Utf8)
        : fd_(inputFd), isTerminal_(inputIsTerminal), decoder_(characterSet)
    {}

    // Whether the next byte is a whole key by itself, as most typed keys are: then
    // TakeSingleByteKey takes it without the decoder.
    bool NextIsSingleByteKey() const
    {
        return begin_ != end_ && !decoder_.KeyBegun() && IsSingleByteKey(buffer_[begin_]);
    }
    KeyCode TakeSingleByteKey() { return AsciiKeys[buffer_[begin_++]]; }

    // The next key, of any kind, if the bytes read so far hold a whole one.
    std::optional<KeyCode> TakeKey();

    // True once the input has ended (or failed) and every byte read has been taken.
    bool AtEnd() const { return endOfInput_ && begin_ == end_ && !decoder_.KeyBegun(); }

    // The errno of the read that failed and so ended the input; 0 for a true end.
    int ReadError() const { return readError_; }

    // Blocks until more bytes come. On a terminal, a key already begun (an Escape, the
    // start of a sequence) gets only a short wait for the rest, counted from the last
    // bytes that came; once it is over, every key begun counts as its bytes stand, two
    // Escapes that came together as two Escape keys. Other input is never timed: its keys
    // end by their structure alone.
    void WaitForBytes();

private:
    bool WaitBriefly() const;
    void ReadMore();

    int fd_;
    bool isTerminal_;
    // What the bytes taken so far leave of a key begun; the buffer holds only bytes after them.
    KeyDecoder decoder_;
    std::array<std::uint8_t, 65536> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool endOfInput_ = false;
    int readError_ = 0;
    std::chrono::steady_clock::time_point lastArrival_{};
    // The short wait is over and no byte has come since.
    bool inputIsQuiet_ = false;
};

}  // namespace sigcalc
