#include "CharacterSet.h"

#include <clocale>
#include <cstdlib>

#include <langinfo.h>

namespace sigcalc {
namespace {

// The names the C library gives the codeset of the C and POSIX locales.
constexpr std::string_view AsciiNames[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII"};

bool IsAscii(std::string_view codeset)
{
    for (const std::string_view name : AsciiNames)
        if (codeset == name) return true;
    return false;
}

}  // namespace

CharacterSet CharacterSetOf(std::string_view codeset, std::size_t longestCharacter)
{
    if (longestCharacter == 1 && !IsAscii(codeset)) return CharacterSet::SingleByte;
    return CharacterSet::Utf8;
}

CharacterSet LocaleCharacterSet()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr) return CharacterSet::Utf8;
    return CharacterSetOf(nl_langinfo(CODESET), MB_CUR_MAX);
}

}  // namespace sigcalc
