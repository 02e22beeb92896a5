/*
 * Converts text between Windows-1252 bytes and Qt strings, one byte per character, and adapts line
 * ends and hints. Encoding and the validator's check both go through ByteOf, so a text that passes
 * the check encodes without a substitute "?". The functions share no state and can be called in
 * any order.
 */
#include "Texts.h"

#include "Windows1252.h"

#include <optional>

namespace vcl {

namespace {

// The byte of a character; the five bytes that the code page leaves undefined
// travel as the control characters of the same number, so that they survive a
// round trip through a control.
std::optional<unsigned char> ByteOf(char32_t character)
{
    if (const auto code = ToWindows1252(character)) return code;
    // U+0081 passes, as byte 0x81 has no character; U+0080 does not, since byte 0x80 is the euro
    // sign.
    if (character >= 0x80 && character <= 0x9F && FromWindows1252(static_cast<unsigned char>(character)) == 0)
        return static_cast<unsigned char>(character);
    return std::nullopt;
}

}  // namespace

QString ToQString(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const char32_t character = FromWindows1252(static_cast<unsigned char>(byte));
        text.append(QChar(static_cast<char16_t>(character != 0 ? character : static_cast<unsigned char>(byte))));
    }
    return text;
}

std::string FromQString(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // UCS-4 joins surrogate pairs, so an emoji gives one "?", not two.
    for (const char32_t character : text.toUcs4()) {
        const auto code = ByteOf(character);
        bytes.push_back(static_cast<char>(code ? *code : '?'));
    }
    return bytes;
}

bool HasWindows1252Code(const QString& text)
{
    for (const char32_t character : text.toUcs4())
        if (!ByteOf(character)) return false;
    return true;
}

std::string ToCrLf(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // Expects bare "\n": an existing CR LF would become CR CR LF.
        if (c == '\n') result.push_back('\r');
        result.push_back(c);
    }
    return result;
}

std::string FromCrLf(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before LF goes; a lone or final CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result.push_back(text[i]);
    }
    return result;
}

// Without a bar, find gives npos and substr keeps everything. The view points into the caller's
// text.
std::string_view GetShortHint(std::string_view hint) { return hint.substr(0, hint.find('|')); }

std::string_view GetLongHint(std::string_view hint)
{
    const std::size_t bar = hint.find('|');
    // Splits at the first bar only: "a|b|c" gives "b|c", and "a|" an empty text.
    return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}

QValidator::State TWindows1252Validator::validate(QString& input, int&) const
{
    return HasWindows1252Code(input) ? Acceptable : Invalid;
}

}  // namespace vcl
