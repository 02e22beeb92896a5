#include "Keyboard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include <poll.h>
#include <unistd.h>

namespace sigcalc {
namespace {

using Clock = std::chrono::steady_clock;

// How long a terminal may take to send the rest of a key, as terminal programs allow.
constexpr auto KeyCompletionWait = std::chrono::milliseconds(100);

}  // namespace

std::optional<KeyCode> KeyboardInput::TakeKey()
{
    if (NextIsSingleByteKey()) return TakeSingleByteKey();
    const auto step = decoder_.Decode(std::span<const std::uint8_t>(buffer_.data() + begin_, end_ - begin_));
    begin_ += step.taken;
    if (!step.key && (endOfInput_ || inputIsQuiet_)) return decoder_.TakeAsItStands();
    return step.key;
}

void KeyboardInput::WaitForBytes()
{
    if (decoder_.KeyBegun() && isTerminal_ && !WaitBriefly()) {
        inputIsQuiet_ = true;
        return;
    }
    ReadMore();
}

// Till a fixed end: a signal (a stop and continue, say) cuts the wait short only to
// resume it, never to start it over, and a wait already over still looks once.
bool KeyboardInput::WaitBriefly() const
{
    const Clock::time_point end = lastArrival_ + KeyCompletionWait;
    pollfd input{fd_, POLLIN, 0};
    int ready = 0;
    do {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        ready = poll(&input, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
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
    if (count < 0) readError_ = errno;
    if (count <= 0) {
        endOfInput_ = true;
        return;
    }
    end_ += static_cast<std::size_t>(count);
    lastArrival_ = Clock::now();
    inputIsQuiet_ = false;
}

}  // namespace sigcalc
