// Text that reaches a box from outside: typed, pasted, dropped, inserted as
// a middle click does, committed by an input method, or set by our code. A
// one-line box never holds a line break; a character without a code is left
// out with one beep; the memo keeps its line breaks.

#include "DropText.h"
#include "Fixture.h"
#include "Windows1252Text.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>

#include <ostream>

namespace {

// KeyText: one key press that carries the whole text, as a compose sequence or a dead key gives.
// Enter: the key alone, the text unused. Written: by assistive technology, at the cursor.
enum class Way { Typed, KeyText, Pasted, Dropped, Inserted, InputMethod, Set, Enter, Written };

struct IncomingCase {
    const char* what;
    const char* box;  // "Edit1", "Combo1" or "Memo1"
    Way way;
    const char* given;  // UTF-8
    const char* shown;  // the box's Text(), Windows-1252 bytes
    int beeps;
    int changes;  // change events of the box (the memo has none)
};

void PrintTo(const IncomingCase& c, std::ostream* out) { *out << c.what; }

const std::vector<IncomingCase> IncomingCases = {
    // Line breaks: the text up to the first one.
    {"EditPastedLines", "Edit1", Way::Pasted, "TLine1\nLine2\r\nLine3", "TLine1", 0, 1},
    {"EditPastedCrLf", "Edit1", Way::Pasted, "BaseA\r\nBaseB", "BaseA", 0, 1},
    {"EditPastedLoneCr", "Edit1", Way::Pasted, "BaseA\rBaseB", "BaseA", 0, 1},
    {"EditPastedLeadingBreak", "Edit1", Way::Pasted, "\nLine2", "", 0, 0},
    {"EditDroppedLines", "Edit1", Way::Dropped, "TLine1\nLine2", "TLine1", 0, 1},
    {"EditInsertedLines", "Edit1", Way::Inserted, "TLine1\nLine2", "TLine1", 0, 1},
    {"EditInputMethodLines", "Edit1", Way::InputMethod, "TLine1\nLine2", "TLine1", 0, 1},
    {"EditSetLines", "Edit1", Way::Set, "TLine1\r\nLine2", "TLine1", 0, 1},
    {"ComboPastedLines", "Combo1", Way::Pasted, "BaseA\nBaseB", "BaseA", 0, 1},
    {"ComboDroppedLines", "Combo1", Way::Dropped, "BaseA\nBaseB", "BaseA", 0, 1},
    {"ComboInputMethodLines", "Combo1", Way::InputMethod, "BaseA\r\nBaseB", "BaseA", 0, 1},
    {"ComboSetLines", "Combo1", Way::Set, "BaseA\nBaseB", "BaseA", 0, 0},
    {"MemoPastedLines", "Memo1", Way::Pasted, "first\nsecond\r\nthird", "first\r\nsecond\r\nthird", 0, 0},
    {"MemoDroppedLines", "Memo1", Way::Dropped, "first\r\nsecond", "first\r\nsecond", 0, 0},
    {"MemoSetLines", "Memo1", Way::Set, "first\r\nsecond", "first\r\nsecond", 0, 0},

    // Characters without a Windows-1252 code: the rest is kept, one beep.
    {"EditTypedWithout", "Edit1", Way::Typed, "T中X", "TX", 1, 2},
    {"EditTypedOnlyWithout", "Edit1", Way::Typed, "中", "", 1, 0},
    {"EditTypedWithCodes", "Edit1", Way::Typed, "É€", "\xC9\x80", 0, 2},
    {"EditPastedWithout", "Edit1", Way::Pasted, "TÉcole中X",
        "T\xC9"
        "coleX",
        1, 1},
    {"EditPastedOnlyWithout", "Edit1", Way::Pasted, "😀😀", "", 1, 0},
    {"EditDroppedWithout", "Edit1", Way::Dropped, "TÉcole😀X",
        "T\xC9"
        "coleX",
        1, 1},
    {"EditInsertedWithout", "Edit1", Way::Inserted, "A中B", "AB", 1, 1},
    {"EditInputMethodWithout", "Edit1", Way::InputMethod, "中文", "", 1, 0},
    {"EditInputMethodWithCodes", "Edit1", Way::InputMethod, "é", "\xE9", 0, 1},
    // Left out before the line break: beeps; after it: the line break rule takes it silently.
    {"EditPastedWithoutBeforeBreak", "Edit1", Way::Pasted, "A中\nB", "A", 1, 1},
    {"EditPastedWithoutAfterBreak", "Edit1", Way::Pasted, "A\nB中", "A", 0, 1},
    {"ComboTypedWithout", "Combo1", Way::Typed, "T中X", "TX", 1, 2},
    {"ComboPastedWithout", "Combo1", Way::Pasted, "TÉcole中X",
        "T\xC9"
        "coleX",
        1, 1},
    {"ComboInputMethodWithout", "Combo1", Way::InputMethod, "X😀", "X", 1, 1},
    {"MemoTypedWithout", "Memo1", Way::Typed, "x中y", "xy", 1, 0},
    {"MemoPastedWithout", "Memo1", Way::Pasted, "a\r\nb中c", "a\r\nbc", 1, 0},
    {"MemoDroppedWithout", "Memo1", Way::Dropped, "😀ok", "ok", 1, 0},
    {"MemoInputMethodWithout", "Memo1", Way::InputMethod, "中x", "x", 1, 0},
    {"MemoInputMethodWithCodes", "Memo1", Way::InputMethod, "é€", "\xE9\x80", 0, 0},
    // One key, its text only partly representable: what has a code is kept, with one beep.
    {"EditKeyTextPartly", "Edit1", Way::KeyText, "ał", "a", 1, 1},
    {"ComboKeyTextPartly", "Combo1", Way::KeyText, "ał", "a", 1, 1},
    {"MemoKeyTextPartly", "Memo1", Way::KeyText, "ał", "a", 1, 0},
    {"MemoKeyTextWhole", "Memo1", Way::KeyText, "äé", "\xE4\xE9", 0, 0},
    {"MemoKeyTextNone", "Memo1", Way::KeyText, "łż", "", 1, 0},
};

// Gives a box text in one of the ways; the box by name: "Edit1", "Combo1" or "Memo1".
class TextGiving : public GuiLayer {
protected:
    // The widget that takes the text: the line edit of a combo box, the viewport of the memo for a drop.
    QWidget* Target(const std::string& box, Way way) const
    {
        const bool dropped = way == Way::Dropped;
        if (box == "Combo1") return dropped ? static_cast<QWidget*>(form->Combo1->lineEdit()) : form->Combo1;
        if (box == "Memo1") return dropped ? form->Memo1->viewport() : static_cast<QWidget*>(form->Memo1);
        return form->Edit1;
    }

    std::string Shown(const std::string& box) const
    {
        if (box == "Combo1") return form->Combo1->Text().Str();
        if (box == "Memo1") return form->Memo1->Text().Str();
        return form->Edit1->Text().Str();
    }

    void Give(const std::string& box, Way way, const QString& text)
    {
        QWidget* target = Target(box, way);
        switch (way) {
        case Way::Typed:
            Type(target, text);
            break;
        case Way::KeyText: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
            break;
        }
        case Way::Pasted:
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::Dropped:
            vcl::testing::DropText(target, text);
            break;
        case Way::Inserted:
            // What a middle click inserts from the selection, where the platform has one.
            (box == "Combo1" ? form->Combo1->lineEdit() : static_cast<QLineEdit*>(form->Edit1))->insert(text);
            break;
        case Way::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(target, &commit);
            break;
        }
        case Way::Enter:
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case Way::Written: {
            QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(target);
            ASSERT_NE(reading->editableTextInterface(), nullptr);
            reading->editableTextInterface()->insertText(reading->textInterface()->cursorPosition(), text);
            break;
        }
        case Way::Set:
            const std::string bytes = vcl::EncodeWindows1252(text);
            if (box == "Combo1") form->Combo1->SetText(bytes);
            else if (box == "Memo1") form->Memo1->SetText(bytes);
            else form->Edit1->SetText(bytes);
            break;
        }
    }

    torwick::testing::BeepCounter beeps;
};

class IncomingText : public TextGiving, public ::testing::WithParamInterface<IncomingCase> {};

}  // namespace

TEST_P(IncomingText, OneLineBoxesHoldNoLineBreakAndCharactersWithoutACodeAreLeftOutWithABeep)
{
    const IncomingCase& c = GetParam();
    QWidget* box = form->findChild<QWidget*>(c.box);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    form->Log.clear();
    ASSERT_NO_FATAL_FAILURE(Give(c.box, c.way, QString::fromUtf8(c.given)));
    EXPECT_EQ(Shown(c.box), c.shown);
    EXPECT_EQ(beeps.Count(), c.beeps);
    EXPECT_EQ(Ran(QString::fromLatin1(c.box) + "Change").size(), c.changes);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, IncomingText, ::testing::ValuesIn(IncomingCases),
    [](const ::testing::TestParamInfo<IncomingCase>& c) { return std::string(c.param.what); });

// An input method may replace what stands before the cursor with its commit; what the commit
// holds without a code is left out, and the replacement is still the one it asked for.
TEST_F(GuiLayer, AnInputMethodsCommitReplacesWhatItAsksForAlsoWhenCharactersAreLeftOut)
{
    for (QWidget* box : std::vector<QWidget*>{form->Edit1, form->Memo1}) {
        SCOPED_TRACE(box->objectName().toStdString());
        torwick::testing::BeepCounter beeps;
        box->setFocus();
        QTest::keyClicks(box, "abc");
        QTest::keyClick(box, Qt::Key_Left);
        QInputMethodEvent commit;
        // The character before the cursor, "b", goes.
        commit.setCommitString(QString::fromUtf8("é中"), -1, 1);
        QApplication::sendEvent(box, &commit);
        const std::string shown = box == form->Edit1 ? form->Edit1->Text().Str() : form->Memo1->Text().Str();
        EXPECT_EQ(shown,
            "a\xE9"
            "c");
        EXPECT_EQ(beeps.Count(), 1);
    }
}

TEST_F(GuiLayer, APastedLineGoesInAtTheCursorUpToItsLineBreak)
{
    form->Edit1->SetText("xy");
    form->Edit1->setFocus();
    form->Edit1->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("A\nB"));
    QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->Text(), "xAy");
    EXPECT_EQ(form->Edit1->cursorPosition(), 2);

    // Over a selection, as a paste replaces it.
    form->Edit1->setSelection(0, 2);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("中Z\r\nW"));
    QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->Text(), "Zy");
}

namespace {

// The room a box has left: it holds this many "x" with the cursor at the end, then takes the text.
struct LengthCase {
    const char* what;
    const char* box;
    Way way;
    int held;
    QString given;
    QString kept;  // what of it stands in the box afterwards; the memo's line breaks as "\n"
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.what; }

constexpr int Full = vcl::TMemo::MaxLength;

const std::vector<LengthCase> LengthCases = {
    // The one-line box as Qt keeps it: the beginning of what comes, as much as fits; no beep.
    {"EditPastedLongLine", "Edit1", Way::Pasted, 0, QString(40000, u'y'), QString(Full, u'y')},
    {"EditPastedIntoTheRoomLeft", "Edit1", Way::Pasted, Full - 7, "abcdefghij", "abcdefg"},
    {"EditTypedWhenFull", "Edit1", Way::Typed, Full, "yz", ""},
    // The memo cuts the same way.
    {"MemoPastedLongLine", "Memo1", Way::Pasted, 0, QString(40000, u'y'), QString(Full, u'y')},
    {"MemoPastedIntoTheRoomLeft", "Memo1", Way::Pasted, Full - 7, "abcdefghij", "abcdefg"},
    {"MemoDroppedIntoTheRoomLeft", "Memo1", Way::Dropped, Full - 2, "abc", "ab"},
    {"MemoInputMethodIntoTheRoomLeft", "Memo1", Way::InputMethod, Full - 2, "abc", "ab"},
    {"MemoWrittenIntoTheRoomLeft", "Memo1", Way::Written, Full - 2, "abc", "ab"},
    {"MemoKeyTextIntoTheRoomLeft", "Memo1", Way::KeyText, Full - 1, "\u00E4\u00E9", "\u00E4"},
    {"MemoTypedIntoTheLastPlace", "Memo1", Way::Typed, Full - 1, "yz", "y"},
    {"MemoTypedWhenFull", "Memo1", Way::Typed, Full, "yz", ""},
    {"MemoSetLongText", "Memo1", Way::Set, 0, "ab\r\n" + QString(40000, u'y'), "ab\n" + QString(Full - 4, u'y')},
    // A line break is held as CR LF, so it takes two places, and it is never split.
    {"MemoPastedLineBreakFits", "Memo1", Way::Pasted, Full - 4, "ab\ncd", "ab\n"},
    {"MemoPastedCrLfFits", "Memo1", Way::Pasted, Full - 4, "ab\r\ncd", "ab\n"},
    {"MemoPastedLineBreakDoesNotFit", "Memo1", Way::Pasted, Full - 3, "ab\ncd", "ab"},
    {"MemoEnterWithTwoLeft", "Memo1", Way::Enter, Full - 2, "", "\n"},
    {"MemoEnterWithOneLeft", "Memo1", Way::Enter, Full - 1, "", ""},
};

class TextLength : public TextGiving, public ::testing::WithParamInterface<LengthCase> {};

// The box's text as its Text holds it, whole: a line break as CR LF.
QString Held(TestForm& form, const std::string& box)
{
    if (box == "Memo1") return form.Memo1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    return form.Edit1->text();
}

}  // namespace

TEST_P(TextLength, ABoxTakesNoMoreThanItsLengthAndTheMemoCutsAsTheOneLineBoxDoes)
{
    const LengthCase& c = GetParam();
    if (c.held > 0) {
        if (std::string(c.box) == "Memo1") {
            form->Memo1->SetText(std::string(static_cast<std::size_t>(c.held), 'x'));
            form->Memo1->moveCursor(QTextCursor::End);
        } else {
            form->Edit1->SetText(std::string(static_cast<std::size_t>(c.held), 'x'));
        }
    }
    QWidget* box = form->findChild<QWidget*>(c.box);
    box->setFocus();
    ASSERT_NO_FATAL_FAILURE(Give(c.box, c.way, c.given));

    const QString held = Held(*form, c.box);
    QString kept = held;
    kept.remove(u'x').replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The texts run to thousands of characters: a failure shows their lengths and ends.
    EXPECT_TRUE(kept == c.kept) << kept.size() << " kept, ending " << kept.right(12).toStdString();
    EXPECT_EQ(held.size(), c.held + QString(c.kept).replace(u'\n', QStringLiteral("\r\n")).size());
    EXPECT_LE(held.size(), Full);
    EXPECT_EQ(beeps.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, TextLength, ::testing::ValuesIn(LengthCases),
    [](const ::testing::TestParamInfo<LengthCase>& c) { return std::string(c.param.what); });

// Over a selection the room is what the box holds without it, as a paste replaces it.
TEST_F(TextGiving, AFullBoxTakesAPasteInPlaceOfTheSelectionAsFarAsTheSelectionGoes)
{
    form->Edit1->SetText(std::string(Full, 'x'));
    form->Edit1->setFocus();
    form->Edit1->setSelection(10, 3);
    Give("Edit1", Way::Pasted, "abcdef");
    EXPECT_EQ(form->Edit1->text(), QString(10, u'x') + "abc" + QString(Full - 13, u'x'));

    form->Memo1->SetText(std::string(Full - 2, 'x') + "\r\n");
    form->Memo1->setFocus();
    QTextCursor cursor = form->Memo1->textCursor();
    cursor.setPosition(10);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    form->Memo1->setTextCursor(cursor);
    Give("Memo1", Way::Pasted, "abcdef");
    EXPECT_EQ(form->Memo1->toPlainText(), QString(10, u'x') + "abc" + QString(Full - 15, u'x') + "\n");
    EXPECT_EQ(beeps.Count(), 0);
}

// A run without a space longer than any word (255 characters) is broken anywhere in either mode;
// the memo then breaks all its lines anywhere, and goes back to words once no such run is left.
TEST_F(GuiLayer, TheMemoWrapsAtWordsUnlessARunLongerThanAnyWordIsHeld)
{
    const std::string run255(255, 'x');
    struct Case {
        const char* what;
        std::string text;
        bool anywhere;
    };
    const std::vector<Case> cases = {
        {"a comment", "Blinking label", false},
        {"the longest word", run255, false},
        {"longer than any word", run255 + "x", true},
        {"split by a space", run255 + " x", false},
        {"split by a tab", run255 + "\tx", false},
        {"split by a line break", run255 + "\r\nx", false},
        {"joined by a no-break space", run255 + "\xA0x", true},
        {"on a later line", "Blinking label\r\n" + run255 + "x", true},
    };
    vcl::TMemo& memo = *form->Memo1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memo.SetText(c.text);
        EXPECT_EQ(
            memo.wordWrapMode(), c.anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
    // Typed and pasted as well: a space typed into the run ends it, a paste brings one.
    memo.SetText(run255);
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    QTest::keyClick(&memo, Qt::Key_Y);
    EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAnywhere);
    memo.moveCursor(QTextCursor::Left);
    QTest::keyClick(&memo, Qt::Key_Space);
    EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QGuiApplication::clipboard()->setText(QString(300, u'z'));
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAnywhere);
    // The pasted run selected back to the space before it, and erased.
    QTest::keyClick(&memo, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    ASSERT_EQ(memo.toPlainText().toStdString(), run255 + " y");
    EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}
