#include "Windows1252Text.h"

#include "Windows1252.h"

#include <QApplication>

#include <algorithm>
#include <optional>

namespace vcl {

namespace {

// The byte of a character; the five bytes that the code page leaves undefined
// travel as the control characters of the same number, so that they survive a
// round trip through a control.
std::optional<unsigned char> ByteOf(char32_t character)
{
    if (const auto code = ToWindows1252(character)) return code;
    if (character >= 0x80 && character <= 0x9F && FromWindows1252(static_cast<unsigned char>(character)) == 0)
        return static_cast<unsigned char>(character);
    return std::nullopt;
}

}  // namespace

std::function<void()> OnBeep;

QString DecodeWindows1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const char32_t character = FromWindows1252(static_cast<unsigned char>(byte));
        text.append(QChar(static_cast<char16_t>(character != 0 ? character : static_cast<unsigned char>(byte))));
    }
    return text;
}

std::string EncodeWindows1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t character : text.toUcs4()) {
        const auto code = ByteOf(character);
        bytes.push_back(static_cast<char>(code ? *code : '?'));
    }
    return bytes;
}

namespace {

bool HasWindows1252Code(const QString& text)
{
    for (const char32_t character : text.toUcs4())
        if (!ByteOf(character)) return false;
    return true;
}

QString WithWindows1252CodesOnly(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const char32_t character : text.toUcs4())
        if (ByteOf(character)) kept.append(QChar(static_cast<char16_t>(character)));
    return kept;
}

// The warning sound of a control that left out part of what it was given.
void Beep()
{
    QApplication::beep();
    if (OnBeep) OnBeep();
}

}  // namespace

QString Holdable(const QString& text, int& position)
{
    if (HasWindows1252Code(text)) return text;
    position = static_cast<int>(WithWindows1252CodesOnly(text.first(position)).size());
    Beep();
    return WithWindows1252CodesOnly(text);
}

QString Holdable(const QString& text)
{
    int end = static_cast<int>(text.size());
    return Holdable(text, end);
}

namespace {
bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
}  // namespace

QString FirstLine(const QString& text)
{
    const auto lineBreak = std::find_if(text.begin(), text.end(), IsLineBreak);
    return text.first(lineBreak - text.begin());
}

std::string ToCrLf(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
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
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result.push_back(text[i]);
    }
    return result;
}

void CutAtLineBreak(QString& input, int& position)
{
    // The text before the edit held no line break, and the cursor stands at
    // the end of what was inserted: the part from the first line break up to
    // the cursor is what goes.
    const auto lineBreak = std::find_if(input.begin(), input.end(), IsLineBreak);
    if (lineBreak == input.end()) return;
    const qsizetype from = lineBreak - input.begin();
    const qsizetype to = std::max(position, static_cast<int>(from));
    input.remove(from, to - from);
    // A line break behind the cursor (setText puts it at the end, so this is rare) goes with the rest.
    input = FirstLine(input);
    position = static_cast<int>(std::min(from, input.size()));
}

QValidator::State TOneLineValidator::validate(QString& input, int& position) const
{
    CutAtLineBreak(input, position);
    input = Holdable(input, position);
    return Intermediate;
}

}  // namespace vcl
