// The least a program can do for a scripted sigcalc run and still compute it: the
// signature line of each of the 65,536 register values laid out once before the run, the
// keys read in one go, each message's prompts and line copied into a 64 KiB block, and the
// block written whenever it is full. It knows only digits, Ctrl+Z, Ctrl+X and other single
// bytes: no escape sequences, no characters beyond ASCII, no echo, no terminal.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Introduction[] = "\n\rType-in active-set of messages, crtl-z to clear, crtl-x to quit"
                                "\n\rDo not enter remote-output, nor Notification messages."
                                "\n\rFOR KOBRANT: Node range = 1 - 32. Terminal range = 1 - 4."
                                "\n\rFOR KOBRANT: Signature-calc starts from latest msg on stack."
                                "\n\r\n\r";
constexpr char NodePrompt[] = "Destination-node: ";
constexpr char TerminalPrompt[] = " Destination-terminal: ";
constexpr char LineBreak[] = "\r\n";

// "  SIGNATURE:", seven decimal characters, " ", four hexadecimal digits, "h", LF CR.
constexpr std::size_t LineLength = 27;
char lines[65536][LineLength];

void LayOutLines()
{
    static const char hexDigits[] = "0123456789ABCDEF";
    for (unsigned value = 0; value < 65536; ++value) {
        char* line = lines[value];
        std::memcpy(line, "  SIGNATURE:        0000h\n\r", LineLength);
        unsigned rest = value;
        int position = 18;
        do {
            line[position--] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        for (int digit = 0; digit < 4; ++digit) line[20 + digit] = hexDigits[(value >> (12 - 4 * digit)) & 0xF];
    }
}

constexpr std::size_t BlockSize = 1 << 16;
char block[BlockSize + 256];
std::size_t used = 0;

bool WriteAll(const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

[[gnu::noinline]] void WriteFullBlock()
{
    if (!WriteAll(block, BlockSize)) std::exit(1);
    used -= BlockSize;
    std::memmove(block, block + BlockSize, used);
}

// Every piece has a length known where it is put: the copy is a few moves, not a call.
inline void Put(const char* bytes, std::size_t length)
{
    std::memcpy(block + used, bytes, length);
    used += length;
    if (used >= BlockSize) WriteFullBlock();
}

// All of standard input: a file in one read, anything else read to its end.
char* ReadInput(std::size_t& length)
{
    struct stat status {};
    std::size_t capacity = fstat(STDIN_FILENO, &status) == 0 && status.st_size > 0
        ? static_cast<std::size_t>(status.st_size) + 1
        : std::size_t{1} << 20;
    char* input = static_cast<char*>(std::malloc(capacity));
    length = 0;
    for (;;) {
        if (length == capacity) {
            capacity *= 2;
            input = static_cast<char*>(std::realloc(input, capacity));
        }
        const ssize_t count = read(STDIN_FILENO, input + length, capacity - length);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return input;
        length += static_cast<std::size_t>(count);
    }
}

enum Outcome { Number, Clear, Quit };

// Up to two significant digits; any other byte ends the number unseen.
Outcome ReadNumber(const char*& key, const char* end, unsigned& number)
{
    number = 0;
    while (key != end) {
        const char byte = *key++;
        if (byte == 0x1A) return Clear;
        if (byte == 0x18) return Quit;
        if (byte < '0' || byte > '9') return Number;
        if (number != 0) {
            number = number * 10 + static_cast<unsigned>(byte - '0');
            return Number;
        }
        number = static_cast<unsigned>(byte - '0');
    }
    return Quit;
}

}  // namespace

int main()
{
    LayOutLines();
    std::size_t length = 0;
    const char* key = ReadInput(length);
    const char* const end = key + length;
    std::uint16_t signature = 0;
    for (;;) {
        Put(Introduction, sizeof Introduction - 1);
        Outcome outcome = Number;
        while (outcome == Number) {
            unsigned node = 0;
            unsigned terminal = 0;
            Put(NodePrompt, sizeof NodePrompt - 1);
            if ((outcome = ReadNumber(key, end, node)) != Number) break;
            Put(TerminalPrompt, sizeof TerminalPrompt - 1);
            if ((outcome = ReadNumber(key, end, terminal)) != Number) break;
            const auto code = static_cast<std::uint16_t>((node % 32) << 3 | ((terminal - 1) % 4) << 1);
            if ((signature & 0x8000) != 0) signature ^= 0x4411;
            signature ^= code;
            signature = static_cast<std::uint16_t>(signature << 1 | signature >> 15);
            Put(lines[signature], LineLength);
        }
        Put(LineBreak, 2);
        if (outcome == Quit) break;
        signature = 0;
    }
    return WriteAll(block, used) ? 0 : 1;
}
