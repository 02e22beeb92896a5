#include "Keyboard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include <poll.h>
#include <unistd.h>

namespace sigcalc {
namespace {

// How long a terminal may take to send the rest of a key, as terminal programs allow.
constexpr int KeyCompletionWaitMs = 100;

}  // namespace

bool KeyboardInput::TakeDecodedKey(KeyCode& key)
{
    const std::span<const std::uint8_t> pending(buffer_.data() + begin_, end_ - begin_);
    const bool moreMayFollow = !endOfInput_ && !takePendingAsItStands_;
    const auto decoded = DecodeKey(pending, moreMayFollow);
    if (!decoded) {
        // An escape sequence of any length stays one key: what it holds past the bytes the
        // decoder needs is dropped, so it never outgrows the buffer.
        end_ = begin_ + std::min(pending.size(), LongestKeyNeeded);
        return false;
    }
    begin_ += decoded->length;
    takePendingAsItStands_ = false;
    key = decoded->code;
    return true;
}

void KeyboardInput::WaitForBytes()
{
    const bool keyBegun = begin_ != end_;
    if (keyBegun && isTerminal_ && !WaitBriefly()) {
        takePendingAsItStands_ = true;
        return;
    }
    ReadMore();
}

bool KeyboardInput::WaitBriefly() const
{
    pollfd input{fd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, KeyCompletionWaitMs);
    } while (ready < 0 && errno == EINTR);
    // An error or hang-up counts as readable: the read that follows reports it.
    return ready != 0;
}

// A read interrupted by a signal is tried again; only a true end or error ends the input.
void KeyboardInput::ReadMore()
{
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    ssize_t count = 0;
    do {
        count = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        endOfInput_ = true;
        return;
    }
    end_ += static_cast<std::size_t>(count);
}

}  // namespace sigcalc
