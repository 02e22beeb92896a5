#pragma once
// The boundary between the program's 8-bit Windows-1252 texts and Qt's Unicode
// strings, and the platform's split of a hint into its short and long part.

#include <QString>
#include <QValidator>

#include <string>
#include <string_view>

namespace vcl {

QString ToQString(std::string_view bytes);

// The controls refuse characters without a code, so none reach this; should
// one get through all the same, it becomes "?".
std::string FromQString(const QString& text);

bool HasWindows1252Code(const QString& text);

// The memo keeps "\n" between lines; the program's text has CR LF there.
std::string ToCrLf(std::string_view text);
std::string FromCrLf(std::string_view text);

// A hint "short|long": the part before the first "|", and the part after it;
// a hint without "|" is both.
std::string_view GetShortHint(std::string_view hint);
std::string_view GetLongHint(std::string_view hint);

// Refuses an edit (typing, pasting) that would put a character without a
// Windows-1252 code into a line edit, so that what is shown is what is saved.
class TWindows1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace vcl
