#include "Keyboard.h"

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
    const auto step = decoder_.Decode(std::span<const std::uint8_t>(buffer_.data() + begin_, end_ - begin_));
    begin_ += step.taken;
    std::optional<KeyCode> decoded = step.key;
    if (!decoded && (endOfInput_ || takePendingAsItStands_)) {
        decoded = decoder_.TakeAsItStands();
    }
    if (!decoded) {
        return false;
    }
    takePendingAsItStands_ = false;
    key = *decoded;
    return true;
}

void KeyboardInput::WaitForBytes()
{
    if (decoder_.KeyBegun() && isTerminal_ && !WaitBriefly()) {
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

// A read interrupted by a signal is tried again; so is one on a descriptor left
// non-blocking by whoever shares it, once bytes are there. Only a true end or error ends
// the input.
void KeyboardInput::ReadMore()
{
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const auto readPiece = [this] { return read(fd_, buffer_.data() + end_, buffer_.size() - end_); };
    ssize_t count = readPiece();
    while (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (errno != EINTR) {
            pollfd input{fd_, POLLIN, 0};
            poll(&input, 1, -1);
        }
        count = readPiece();
    }
    if (count < 0) {
        readError_ = errno;
    }
    if (count <= 0) {
        endOfInput_ = true;
        return;
    }
    end_ += static_cast<std::size_t>(count);
}

}  // namespace sigcalc
