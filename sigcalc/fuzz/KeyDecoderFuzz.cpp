// Bytes as they may come on standard input, through the key decoder and the keyboard
// buffer. What every stream must give:
// - the decoder takes every byte exactly once, at least one byte per key;
// - a digit key comes only from its digit byte or from the keypad's application-mode
//   sequence ESC O p ... ESC O y (Alt in front allowed); Ctrl+Z and Ctrl+X only from
//   their own byte;
// - an escape sequence is one key whatever its length, and a key longer than
//   LongestKeyNeeded bytes is unmapped; while such a key waits for its end, its first
//   LongestKeyNeeded bytes wait too and stand as the same key;
// - on a pipe, the keys are the same whether the bytes arrive in one piece or in two,
//   split at any point, and the same as the decoder gives over the bytes held whole.

#include "KeyDecoder.h"
#include "Keyboard.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <span>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace sigcalc {
namespace {

constexpr KeyCode CtrlZ = 0x2C1A;
constexpr KeyCode CtrlX = 0x2D18;
// A pipe is made this large, so that one piece of the input fits in it whole.
constexpr std::size_t PipeSize = 1024 * 1024;
// Every split point is tried up to this length; above it, a spread of them.
constexpr std::size_t EverySplitUpTo = 48;
constexpr std::size_t SpreadSplits = 24;

[[noreturn]] void Fail(const char* what, std::size_t offset)
{
    std::fprintf(stderr, "key decoder: %s (at byte %zu)\n", what, offset);
    std::abort();
}

bool IsDigitKey(KeyCode key)
{
    const unsigned character = key & 0xFF;
    return character >= '0' && character <= '9';
}

// ESC O p ... ESC O y, the keypad digits in application mode, with or without Alt's ESC.
bool IsKeypadDigit(std::span<const std::uint8_t> bytes, char digit)
{
    if (bytes.size() == 4 && bytes[0] == 0x1B) bytes = bytes.subspan(1);
    return bytes.size() == 3 && bytes[0] == 0x1B && bytes[1] == 'O' && bytes[2] == 'p' + (digit - '0');
}

void CheckKeyBytes(KeyCode key, std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (IsDigitKey(key)) {
        const char digit = static_cast<char>(key & 0xFF);
        const bool ownByte = bytes.size() == 1 && bytes[0] == digit;
        if (!ownByte && !IsKeypadDigit(bytes, digit)) Fail("a digit from bytes that are no digit key", offset);
    }
    if (key == CtrlZ && !(bytes.size() == 1 && bytes[0] == 0x1A)) Fail("Ctrl+Z from other bytes", offset);
    if (key == CtrlX && !(bytes.size() == 1 && bytes[0] == 0x18)) Fail("Ctrl+X from other bytes", offset);
    if (bytes.size() > LongestKeyNeeded && key != UnmappedKey) Fail("a long key that is mapped", offset);
}

// The keyboard keeps only the first LongestKeyNeeded bytes of a key that waits for more.
void CheckCutKeyWaits(std::span<const std::uint8_t> pending, std::size_t offset)
{
    if (pending.size() <= LongestKeyNeeded) return;
    const auto cut = pending.first(LongestKeyNeeded);
    if (DecodeKey(cut, true)) Fail("a waiting key cut short no longer waits", offset);
    const auto cutKey = DecodeKey(cut, false);
    const auto wholeKey = DecodeKey(pending, false);
    if (!cutKey || !wholeKey || cutKey->code != wholeKey->code) Fail("a waiting key cut short changes", offset);
}

// The keys of the bytes held whole, as a pipe gives them once it has ended: while more
// may follow, then what is left as it stands.
std::vector<KeyCode> DecodeWhole(std::span<const std::uint8_t> input)
{
    std::vector<KeyCode> keys;
    std::size_t offset = 0;
    while (offset < input.size()) {
        const auto pending = input.subspan(offset);
        auto key = DecodeKey(pending, true);
        if (!key) {
            CheckCutKeyWaits(pending, offset);
            key = DecodeKey(pending, false);
        }
        if (!key) Fail("no key from bytes that have ended", offset);
        if (key->length == 0) Fail("a key of no bytes", offset);
        if (key->length > pending.size()) Fail("a key longer than the bytes left", offset);
        CheckKeyBytes(key->code, pending.first(key->length), offset);
        keys.push_back(key->code);
        offset += key->length;
    }
    return keys;
}

class Pipe {
public:
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) Fail("no pipe", 0);
        readEnd_ = ends[0];
        writeEnd_ = ends[1];
        ::fcntl(writeEnd_, F_SETPIPE_SZ, static_cast<int>(PipeSize));
        ::fcntl(writeEnd_, F_SETFL, O_NONBLOCK);
    }
    ~Pipe()
    {
        ::close(readEnd_);
        CloseWriteEnd();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return readEnd_; }

    // Puts as much of the bytes into the pipe as it takes now; returns how many.
    std::size_t Put(std::span<const std::uint8_t> bytes)
    {
        if (bytes.empty()) return 0;
        const ssize_t put = ::write(writeEnd_, bytes.data(), bytes.size());
        if (put < 0 && errno != EAGAIN && errno != EINTR) Fail("pipe write failed", 0);
        return put > 0 ? static_cast<std::size_t>(put) : 0;
    }
    void CloseWriteEnd()
    {
        if (writeEnd_ >= 0) ::close(writeEnd_);
        writeEnd_ = -1;
    }

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

// The keys the keyboard buffer hands out when the input comes on a pipe as the bytes up
// to split, and then the rest once it has taken every key it can from them.
std::vector<KeyCode> KeysOnPipe(std::span<const std::uint8_t> input, std::size_t split)
{
    Pipe pipe;
    const auto keyboard = std::make_unique<KeyboardInput>(pipe.ReadEnd(), false);
    // Where the pipe cannot be made large, a big first piece arrives in parts: still a split.
    std::size_t sent = pipe.Put(input.first(split));
    std::vector<KeyCode> keys;
    while (!keyboard->AtEnd()) {
        KeyCode key = 0;
        if (keyboard->TakeKey(key)) {
            keys.push_back(key);
            continue;
        }
        // The reader is waiting: the next bytes go in now, or the end once all are in.
        sent += pipe.Put(input.subspan(sent));
        if (sent == input.size()) pipe.CloseWriteEnd();
        keyboard->WaitForBytes();
    }
    return keys;
}

void CheckSameKeys(const std::vector<KeyCode>& expected, const std::vector<KeyCode>& got, std::size_t split)
{
    if (got.size() != expected.size()) {
        std::fprintf(stderr, "key decoder: %zu keys on a pipe split at %zu, %zu held whole\n", got.size(), split,
            expected.size());
        std::abort();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            std::fprintf(stderr, "key decoder: key %zu is %04X on a pipe split at %zu, %04X held whole\n", i, got[i],
                split, expected[i]);
            std::abort();
        }
    }
}

std::vector<std::size_t> SplitPoints(std::size_t size)
{
    std::vector<std::size_t> points;
    if (size <= EverySplitUpTo) {
        for (std::size_t split = 1; split < size; ++split) points.push_back(split);
        return points;
    }
    for (std::size_t i = 1; i < SpreadSplits; ++i) points.push_back(size * i / SpreadSplits);
    // Near both ends, where a key is cut just after it began or just before it ends.
    for (std::size_t near = 1; near <= 3; ++near) {
        points.push_back(near);
        points.push_back(size - near);
    }
    return points;
}

}  // namespace
}  // namespace sigcalc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sigcalc;
    if (size > PipeSize) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const std::vector<KeyCode> whole = DecodeWhole(input);
    CheckSameKeys(whole, KeysOnPipe(input, size), size);
    for (const std::size_t split : SplitPoints(size)) CheckSameKeys(whole, KeysOnPipe(input, split), split);
    return 0;
}
