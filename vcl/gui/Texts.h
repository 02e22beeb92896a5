#pragma once
// The boundary between the program's 8-bit Windows-1252 texts and Qt's Unicode
// strings, and the platform's split of a hint into its short and long part.

#include <QString>
#include <QValidator>

#include <functional>
#include <string>
#include <string_view>

namespace vcl {

QString ToQString(std::string_view bytes);

// The controls leave out characters without a code, so none reach this;
// should one get through all the same, it becomes "?".
std::string FromQString(const QString& text);

bool HasWindows1252Code(const QString& text);

// text without the characters that have no Windows-1252 code.
QString WithWindows1252CodesOnly(const QString& text);

// A one-line box takes a text up to its first line break, as the platform's
// one-line edit control does with pasted text.
QString FirstLine(const QString& text);

// The warning sound of a control that left out part of what it was given.
// OnBeep, when set, hears of every beep (tests count them through it).
void Beep();
extern std::function<void()> OnBeep;

// The memo keeps "\n" between lines; the program's text has CR LF there.
std::string ToCrLf(std::string_view text);
std::string FromCrLf(std::string_view text);

// A hint "short|long": the part before the first "|", and the part after it;
// a hint without "|" is both.
std::string_view GetShortHint(std::string_view hint);
std::string_view GetLongHint(std::string_view hint);

// Keeps a line edit to what a one-line box of the platform holds, whichever
// way the text arrives (typing, paste, drop, input method, setText): an
// inserted text up to its first line break, and without the characters that
// have no Windows-1252 code, leaving those out with one beep. So what is shown
// is what is saved.
//
// A text is never "Acceptable", only "Intermediate": the line edit then emits
// neither returnPressed nor editingFinished, on which Qt's combo box would
// pick the matching entry when the box is left or Enter is pressed; the
// platform's box does neither.
class TOneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace vcl
