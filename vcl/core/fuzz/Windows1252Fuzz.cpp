// Windows-1252 both ways. The input is read twice: as bytes, each of which that has a
// character must come back from that character as the same byte; and as characters
// (four bytes each, any 32-bit value), each of which must either have no byte or a byte
// whose character it is, and has a byte exactly when some byte of the code page maps to it.

#include "Windows1252.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The five bytes the code page leaves without a character.
constexpr std::array<unsigned char, 5> Undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

[[noreturn]] void Fail(const char* what, std::uint32_t value)
{
    std::fprintf(stderr, "Windows-1252: %s (0x%X)\n", what, value);
    std::abort();
}

bool HasCharacter(unsigned char byte)
{
    for (const unsigned char undefined : Undefined)
        if (byte == undefined) return false;
    return true;
}

// The byte whose character this is, found by trying every byte.
std::optional<unsigned char> ByteFor(char32_t character)
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto code = static_cast<unsigned char>(byte);
        if (HasCharacter(code) && vcl::FromWindows1252(code) == character) return code;
    }
    return std::nullopt;
}

void CheckByte(unsigned char byte)
{
    const char32_t character = vcl::FromWindows1252(byte);
    if (!HasCharacter(byte)) {
        if (character != 0) Fail("a byte without a character gave one", byte);
        return;
    }
    if (byte != 0 && character == 0) Fail("a byte with a character gave none", byte);
    const auto back = vcl::ToWindows1252(character);
    if (!back || *back != byte) Fail("a byte did not come back from its character", byte);
}

void CheckCharacter(char32_t character)
{
    const auto byte = vcl::ToWindows1252(character);
    const auto expected = ByteFor(character);
    if (byte.has_value() != expected.has_value()) Fail("a character's byte found where none is, or lost", character);
    if (byte && *byte != *expected) Fail("a character got another byte than its own", character);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) CheckByte(data[i]);
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, data + i, 4);
        CheckCharacter(value);
        // Most 32-bit values lie far beyond the code page; the low 16 bits alone land near it.
        CheckCharacter(value & 0xFFFF);
    }
    return 0;
}
