#include "Names.h"
#include "ShortString.h"
#include "Windows1252.h"

#include <gtest/gtest.h>

#include <string>

using vcl::ShortString;

TEST(ShortString, DropsWhatWouldPassThe255thByte)
{
    const std::string a(200, 'a'), b(100, 'b');
    EXPECT_EQ(ShortString(a).Append(b).View(), a + b.substr(0, 55));
    EXPECT_EQ(ShortString(std::string(300, 'x')).Length(), 255u);
    ShortString full(std::string(255, 'x'));
    full.Append("y").Append("zz");
    EXPECT_EQ(full.View(), std::string(255, 'x'));
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(ShortString(withNul).Length(), 3u);  // bytes, not C strings
}

TEST(Names, FoldOnlyTheAsciiLetters)
{
    struct Case {
        std::string_view a, b;
        int order;
    };
    // "Z" before "_" shows that letters fold to capitals: 0x5A is below 0x5F, while "z", 0x7A, is
    // not. "{" and "[" lie 0x20 apart like a letter pair but must stay different.
    const Case cases[] = {
        {"Value1", "VALUE1", 0},
        {"Value_1", "Value1", 1},
        {"0", "A", -1},
        {"Z", "_", -1},
        {"a", "B", -1},
        {"ab", "a", 1},
        {"\xE4", "\xC4", 1},
        {"", "", 0},
        {"[", "a", 1},
        {"`", "A", 1},
        {"z", "Z", 0},
        {"az", "AZ", 0},
        {"{", "[", 1},
        {"@", "`", -1},
    };
    for (const Case& c : cases) {
        // Compared for equality, so the result has to be exactly -1, 0 or 1.
        EXPECT_EQ(vcl::CompareNames(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(vcl::CompareNames(c.b, c.a), -c.order) << c.b << " vs " << c.a;
        EXPECT_EQ(vcl::SameName(c.a, c.b), c.order == 0) << c.a << " vs " << c.b;
    }
}

TEST(Windows1252, MapsEveryDefinedByteBothWays)
{
    int undefined = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t character = vcl::FromWindows1252(static_cast<unsigned char>(byte));
        // Zero means "no character", except for byte 0, which maps to itself.
        if (character == 0 && byte != 0) {
            ++undefined;
            continue;
        }
        EXPECT_EQ(vcl::ToWindows1252(character), byte) << byte;
    }
    EXPECT_EQ(undefined, 5);
    EXPECT_EQ(vcl::ToWindows1252(U'\u20AC'), 0x80);
    EXPECT_EQ(vcl::ToWindows1252(U'\u0100'), std::nullopt);
    EXPECT_EQ(vcl::ToWindows1252(U'\u0081'), std::nullopt);  // a C1 control the code page leaves out
}

// The characters of 0x80 to 0x9F as they print, "." where the code page has none.
TEST(Windows1252, HighBytesAreTheirPrintedCharacters)
{
    const std::u32string printed = U"€.‚ƒ„…†‡ˆ‰Š‹Œ.Ž."
                                   U".‘’“”•–—˜™š›œ.žŸ";
    // Each index is an offset from 0x80, so a wrong length ends the test here.
    ASSERT_EQ(printed.size(), 32u);
    for (unsigned i = 0; i < printed.size(); ++i) {
        const char32_t expected = printed[i] == U'.' ? 0 : printed[i];
        EXPECT_EQ(vcl::FromWindows1252(static_cast<unsigned char>(0x80 + i)), expected) << std::hex << 0x80 + i;
    }
    // The neighbours on both sides of the range map to their own value.
    EXPECT_EQ(vcl::FromWindows1252(0x7F), U'\x7F');
    EXPECT_EQ(vcl::FromWindows1252(0xA0), U'\xA0');
    EXPECT_EQ(vcl::ToWindows1252(U'\x7F'), 0x7F);
    EXPECT_EQ(vcl::ToWindows1252(U'\xA0'), 0xA0);
    EXPECT_EQ(vcl::ToWindows1252(U'\xFF'), 0xFF);
    EXPECT_EQ(vcl::ToWindows1252(U'\x100'), std::nullopt);
}
