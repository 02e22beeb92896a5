#pragma once
// Windows-1252, the code page of the platform's 8-bit texts. Five bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) have no character and are never produced.

#include <array>
#include <optional>

namespace vcl {

namespace detail {
// Characters of the bytes 0x80 to 0x9F; 0 where the code page defines none.
inline constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};
}  // namespace detail

constexpr char32_t FromWindows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) return detail::Windows1252High[byte - 0x80];
    return byte;
}

// The byte of a character, or none when the code page has no code for it.
constexpr std::optional<unsigned char> ToWindows1252(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<unsigned char>(character);
    for (unsigned i = 0; i < detail::Windows1252High.size(); ++i)
        if (detail::Windows1252High[i] != 0 && detail::Windows1252High[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

}  // namespace vcl
