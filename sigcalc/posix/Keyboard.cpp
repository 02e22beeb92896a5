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
    const std::span<const std::uint8_t> pending(buffer.data() + begin, end - begin);
    const bool moreMayFollow = !endOfInput && !takePendingAsItStands;
    const auto decoded = DecodeKey(pending, moreMayFollow);
    if (!decoded) {
        return false;
    }
    begin += decoded->length;
    takePendingAsItStands = false;
    key = decoded->code;
    return true;
}

void KeyboardInput::WaitForBytes()
{
    const bool keyBegun = begin != end;
    if (keyBegun && isTerminal && !WaitBriefly()) {
        takePendingAsItStands = true;
        return;
    }
    ReadMore();
}

bool KeyboardInput::WaitBriefly() const
{
    pollfd input{fd, POLLIN, 0};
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
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end == buffer.size()) {
        takePendingAsItStands = true;  // one "key" longer than the buffer: cut it here
        return;
    }
    ssize_t count = 0;
    do {
        count = read(fd, buffer.data() + end, buffer.size() - end);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        endOfInput = true;
        return;
    }
    end += static_cast<std::size_t>(count);
}

}  // namespace sigcalc
