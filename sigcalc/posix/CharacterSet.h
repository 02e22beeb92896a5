#pragma once
// Whether the locale's characters beyond ASCII come as UTF-8 sequences or as single bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sigcalc {

// How the bytes beyond ASCII make characters, and so keys: in UTF-8 a lead byte and the
// continuation bytes it announces are one key; in a character set of one byte a
// character (ISO-8859-1, KOI8-R, CP1251...) each byte is a key of its own.
enum class CharacterSet : std::uint8_t { Utf8, SingleByte };

// The keys' character set for a locale whose codeset is `codeset` and whose characters are
// at most `longestCharacter` bytes long. Only a single-byte set other than ASCII changes
// anything: in the C locale, and in any of several bytes a character, UTF-8 stays, as a
// UTF-8 terminal is by far the commonest there.
CharacterSet CharacterSetOf(std::string_view codeset, std::size_t longestCharacter);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG).
CharacterSet LocaleCharacterSet();

}  // namespace sigcalc
