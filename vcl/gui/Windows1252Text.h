#pragma once
// The program's 8-bit Windows-1252 texts in Qt's Unicode widgets: the two
// conversions, and what a control keeps of a text it is given.

#include <QString>
#include <QValidator>

#include <functional>
#include <string>
#include <string_view>

namespace vcl {

// The program's bytes as Qt's text.
QString DecodeWindows1252(std::string_view bytes);

// The controls leave out characters without a code, so none reach this;
// should one get through all the same, it becomes "?".
std::string EncodeWindows1252(const QString& text);

// What a control holds of a text it is given: the text without the characters that have no
// Windows-1252 code, leaving those out with one beep. A cursor at position in text is moved to
// stand behind the same characters.
QString Holdable(const QString& text, int& position);
QString Holdable(const QString& text);

// A one-line box takes a text up to its first line break, as the platform's
// one-line edit control does with pasted text.
QString FirstLine(const QString& text);

// OnBeep, when set, hears of every beep that Holdable gives (tests count them through it).
extern std::function<void()> OnBeep;

// The memo keeps "\n" between lines; the program's text has CR LF there.
std::string ToCrLf(std::string_view text);
std::string FromCrLf(std::string_view text);

// What a one-line box keeps of an edit that brought a line break: the text up
// to the first line break, and what stood after the cursor.
void CutAtLineBreak(QString& input, int& position);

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
