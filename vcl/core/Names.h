#pragma once
// Name comparison of the platform: only the ASCII letters "a" to "z" fold to "A" to "Z".

#include <string_view>

namespace vcl {

constexpr unsigned char FoldAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Byte-wise order after folding; digits sort before letters and "_" after them.
constexpr int CompareNames(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldAsciiLetter(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldAsciiLetter(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

constexpr bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNames(a, b) == 0;
}

}  // namespace vcl
