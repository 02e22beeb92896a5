// Bytes as they may come on standard input, through the key decoder and the keyboard
// buffer, in UTF-8 and in a single-byte character set. What every stream must give:
// - the decoder takes every byte exactly once, at least one byte per key;
// - a digit key comes only from its digit byte or from the keypad's application-mode
//   sequence ESC O p ... ESC O y (Alt in front allowed); Ctrl+Z and Ctrl+X only from
//   their own byte; a sequence longer than LongestMappedSequence is unmapped;
// - the keys do not depend on how the bytes arrive: on a pipe, in one piece, split in two
//   at any place with the rest coming only once the first part has all been read (as after
//   any gap), or byte by byte, they are the keys the decoder gives over the bytes whole.

#include "KeyDecoder.h"
#include "Keyboard.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sigcalc {
namespace {

constexpr KeyCode CtrlZ = 0x2C1A;
constexpr KeyCode CtrlX = 0x2D18;
constexpr std::uint8_t EscapeByte = 0x1B;
// A pipe is made this large, so that one piece of the input fits in it whole.
constexpr std::size_t PipeSize = 1024 * 1024;
// Every split point is tried up to this length; above it, a spread of them.
constexpr std::size_t EverySplitUpTo = 256;
constexpr std::size_t SpreadSplits = 32;
// Byte by byte up to this length: one read per byte.
constexpr std::size_t ByteByByteUpTo = 4096;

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
    if (bytes.size() == 4 && bytes[0] == EscapeByte) bytes = bytes.subspan(1);
    return bytes.size() == 3 && bytes[0] == EscapeByte && bytes[1] == 'O' && bytes[2] == 'p' + (digit - '0');
}

void CheckKeyBytes(KeyCode key, std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (bytes.empty()) Fail("a key of no bytes", offset);
    if (IsDigitKey(key)) {
        const char digit = static_cast<char>(key & 0xFF);
        const bool ownByte = bytes.size() == 1 && bytes[0] == digit;
        if (!ownByte && !IsKeypadDigit(bytes, digit)) Fail("a digit from bytes that are no digit key", offset);
    }
    if (key == CtrlZ && !(bytes.size() == 1 && bytes[0] == 0x1A)) Fail("Ctrl+Z from other bytes", offset);
    if (key == CtrlX && !(bytes.size() == 1 && bytes[0] == 0x18)) Fail("Ctrl+X from other bytes", offset);
    if (bytes.size() > LongestMappedSequence + 1 && key != UnmappedKey) Fail("a long key that is mapped", offset);
}

// The keys of the bytes held whole, as a pipe gives them once it has ended, each checked
// against the bytes it took.
std::vector<KeyCode> DecodeWhole(std::span<const std::uint8_t> input, CharacterSet characterSet)
{
    KeyDecoder decoder(characterSet);
    std::vector<KeyCode> keys;
    std::size_t keyStart = 0;
    std::size_t offset = 0;
    const auto keyEnded = [&](KeyCode key) {
        // Only Escape pressed twice ends one key with the next begun: the second ESC.
        std::size_t keyEnd = offset;
        if (decoder.KeyBegun()) {
            if (keyEnd == keyStart || input[keyEnd - 1] != EscapeByte || key != 0x011B)
                Fail("a key ended with another begun", offset);
            --keyEnd;
        }
        CheckKeyBytes(key, input.subspan(keyStart, keyEnd - keyStart), keyStart);
        keys.push_back(key);
        keyStart = keyEnd;
    };
    while (offset < input.size()) {
        const KeyDecoder::Step step = decoder.Decode(input.subspan(offset));
        if (step.taken > input.size() - offset) Fail("more bytes taken than given", offset);
        if (!step.key && step.taken != input.size() - offset) Fail("bytes left untaken without a key", offset);
        offset += step.taken;
        if (step.key) keyEnded(*step.key);
        if (keys.size() > input.size()) Fail("more keys than bytes", offset);
    }
    while (const auto key = decoder.TakeAsItStands()) {
        keyEnded(*key);
        if (keys.size() > input.size()) Fail("more keys than bytes", offset);
    }
    if (keyStart != input.size()) Fail("bytes that are in no key", keyStart);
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
    // True once the reader has read every byte put in.
    bool Drained() const
    {
        int waiting = 0;
        return ::ioctl(readEnd_, FIONREAD, &waiting) == 0 && waiting == 0;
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

// The keys the keyboard buffer hands out when the input comes on a pipe in pieces that
// end at `pieceEnds` (the last at the input's end). A piece goes in only once the keyboard
// has read all of those before it and taken every key it can from them.
std::vector<KeyCode> KeysOnPipe(
    std::span<const std::uint8_t> input, const std::vector<std::size_t>& pieceEnds, CharacterSet characterSet)
{
    Pipe pipe;
    const auto keyboard = std::make_unique<KeyboardInput>(pipe.ReadEnd(), false, characterSet);
    std::size_t sent = 0;
    std::size_t piece = 0;
    std::vector<KeyCode> keys;
    while (!keyboard->AtEnd()) {
        if (const auto key = keyboard->TakeKey()) {
            keys.push_back(*key);
            continue;
        }
        // The reader waits: the next piece goes in once the last is read, or the end once
        // all are in. Where the pipe cannot be made large a piece arrives in parts.
        if (piece < pieceEnds.size() && pipe.Drained()) {
            if (sent == pieceEnds[piece]) ++piece;
            if (piece < pieceEnds.size()) sent += pipe.Put(input.subspan(sent, pieceEnds[piece] - sent));
        }
        if (sent == input.size()) pipe.CloseWriteEnd();
        keyboard->WaitForBytes();
        if (keyboard->ReadError() != 0) Fail("the pipe could not be read", sent);
    }
    return keys;
}

void CheckSameKeys(
    const std::vector<KeyCode>& expected, const std::vector<KeyCode>& got, const char* delivery, std::size_t split)
{
    if (got.size() != expected.size()) {
        std::fprintf(stderr, "key decoder: %zu keys on a pipe %s %zu, %zu held whole\n", got.size(), delivery, split,
            expected.size());
        std::abort();
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            std::fprintf(stderr, "key decoder: key %zu is %04X on a pipe %s %zu, %04X held whole\n", i, got[i],
                delivery, split, expected[i]);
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
    // A copy of exactly the input's size: a read past it is caught by the address sanitizer.
    const auto copy = std::make_unique<std::uint8_t[]>(size);
    if (size > 0) std::memcpy(copy.get(), data, size);
    const std::span<const std::uint8_t> input(copy.get(), size);
    for (const CharacterSet characterSet : {CharacterSet::Utf8, CharacterSet::SingleByte}) {
        const std::vector<KeyCode> whole = DecodeWhole(input, characterSet);
        CheckSameKeys(whole, KeysOnPipe(input, {size}, characterSet), "in one piece of", size);
        for (const std::size_t split : SplitPoints(size))
            CheckSameKeys(whole, KeysOnPipe(input, {split, size}, characterSet), "split at", split);
        if (size <= ByteByByteUpTo) {
            std::vector<std::size_t> everyByte;
            for (std::size_t end = 1; end <= size; ++end) everyByte.push_back(end);
            CheckSameKeys(whole, KeysOnPipe(input, everyByte, characterSet), "byte by byte of", size);
        }
    }
    return 0;
}
