// The layer's texts, layout scaling, confirmation boxes and hints.

#include "Controls.h"
#include "Dialogs.h"
#include "Fixture.h"
#include "Windows1252Text.h"

#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

using vcl::testing::ModalDriver;

namespace {

// How a message box lays out its message: markup in a message is shown as typed.
Qt::TextFormat MessageFormat(QWidget* box)
{
    // The label is found by the object name Qt gives it. If there is none, the failure is recorded
    // and AutoText returned, so the caller's comparison with PlainText fails as well instead of
    // reading through a null pointer.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) ADD_FAILURE() << "Qt's message box has no label \"qt_msgbox_label\"";
    return label ? label->textFormat() : Qt::AutoText;
}

}  // namespace

TEST(GuiTexts, Windows1252RoundTripOfEveryByte)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    EXPECT_EQ(vcl::EncodeWindows1252(vcl::DecodeWindows1252(all)), all);
    EXPECT_EQ(vcl::DecodeWindows1252("\x80\xE9"), QString::fromUtf8("€é"));
    // A character without a code is written as a question mark.
    EXPECT_EQ(vcl::EncodeWindows1252(QString::fromUtf8("aΩ€")), "a?\x80");
}

// What a control holds of a text it is given: the characters that have a code, one beep for all
// that go, a cursor behind the same characters; the bytes the code page leaves undefined stay.
TEST_F(GuiLayer, CharactersWithoutACodeAreLeftOutWithOneBeep)
{
    struct Case {
        QString text;
        int position;
        QString held;
        int heldPosition;
        int beeps;
    };
    for (const Case& c : std::vector<Case>{
             {QString::fromUtf8("a€é"), 2, QString::fromUtf8("a€é"), 2, 0},
             {QString(QChar(0x81)) + QChar(0x9D), 1, QString(QChar(0x81)) + QChar(0x9D), 1, 0},
             {QString::fromUtf8("aΩb"), 2, "ab", 1, 1},
             {QString::fromUtf8("ΩΩxΩ"), 3, "x", 1, 1},
             {QString::fromUtf8("a😀b"), 3, "ab", 1, 1},
             {QString::fromUtf8("ΩΩ"), 0, "", 0, 1},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        const torwick::testing::BeepCounter beeps;
        int position = c.position;
        EXPECT_EQ(vcl::Holdable(c.text, position), c.held);
        EXPECT_EQ(position, c.heldPosition);
        EXPECT_EQ(beeps.Count(), c.beeps);
    }
}

TEST(GuiTexts, HintParts)
{
    struct Case {
        const char* hint;
        const char* shortHint;
        const char* longHint;
    };
    // The first bar alone divides a hint, so "a|b|c" has the long part "b|c". A bar with nothing
    // after it gives an empty long hint, whereas a hint without a bar serves as both parts.
    for (const Case& c : std::vector<Case>{
             {"Save|", "Save", ""},
             {"Exit|Leave the program", "Exit", "Leave the program"},
             {"Enter a name", "Enter a name", "Enter a name"},
             {"a|b|c", "a", "b|c"},
             {"", "", ""},
         }) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(vcl::GetShortHint(c.hint), c.shortHint);
        EXPECT_EQ(vcl::GetLongHint(c.hint), c.longHint);
    }
}

// What a one-line box keeps of a text whose cursor stands after what came in: the text before the
// first line break and what follows the cursor, the cursor at the cut.
TEST(GuiTexts, ALineBreakCutsOutEverythingUpToTheCursor)
{
    struct Case {
        const char* input;
        int position;
        const char* kept;
        int keptPosition;
    };
    // In "abX\nYcd" with the cursor at 5, the first break is at 3: "abX" stays, the break and "Y"
    // go, and "cd" follows, with the cursor at 3. What stands after the cursor is cut at its own
    // first break too, so "ab\ncd\nef" at 3 gives "abcd" and loses "ef".
    for (const Case& c : std::vector<Case>{
             {"no break", 3, "no break", 3},
             {"abX\nYcd", 5, "abXcd", 3},
             {"ab\r\ncd", 6, "ab", 2},
             {"ab\ncd\nef", 3, "abcd", 2},
             {"ab\ncd\nef", 6, "abef", 2},
             {"\nx", 2, "", 0},
         }) {
        SCOPED_TRACE(c.input);
        // CutAtLineBreak changes both the text and the position in place, so each case works on
        // copies of its own.
        QString input = QString::fromLatin1(c.input);
        int position = c.position;
        vcl::CutAtLineBreak(input, position);
        EXPECT_EQ(input, QString::fromLatin1(c.kept));
        EXPECT_EQ(position, c.keptPosition);
    }
}

// A hint is looked for from the control up through its parents, but not beyond its window.
TEST_F(GuiLayer, TheLongHintIsTheFirstFoundUpToTheWindow)
{
    QWidget outer;
    outer.setProperty("Hint", QStringLiteral("Outer|The outer window"));
    auto* group = new QWidget(&outer);
    group->setProperty("Hint", QStringLiteral("Group|The group"));
    auto* inGroup = new QWidget(group);
    // This widget is a child of outer, which will delete it, yet the Qt::Window flag makes it a
    // window of its own. The search from inside it ends there, finds no hint and must not go on to
    // outer's.
    auto* window = new QWidget(&outer, Qt::Window);
    auto* inWindow = new QWidget(window);
    // The widget itself has no hint, so the group's is taken. It is nearer than the outer
    // window's, which therefore does not count.
    EXPECT_EQ(vcl::LongHintAt(inGroup), "The group");
    EXPECT_EQ(vcl::LongHintAt(&outer), "The outer window");
    EXPECT_EQ(vcl::LongHintAt(inWindow), "");
    EXPECT_EQ(vcl::LongHintAt(nullptr), "");
}

TEST(GuiTexts, CrLfBetweenMemoLines)
{
    // A CR is put before each LF, also where two LFs follow one another or one opens the text. The
    // lone CR at the end of the next case stays as it is.
    EXPECT_EQ(vcl::ToCrLf("first\nsecond"), "first\r\nsecond");
    EXPECT_EQ(vcl::ToCrLf("\n\nx\r"), "\r\n\r\nx\r");
    // Only the pair of CR and LF shrinks to an LF. In the last case below, "c\r\r\nd" loses just
    // the second CR and keeps the first.
    EXPECT_EQ(vcl::FromCrLf("first\r\nsecond\r"), "first\nsecond\r");
    EXPECT_EQ(vcl::FromCrLf("last\r\n"), "last\n");
    // Only a CR right before an LF goes; a lone LF or CR stays.
    EXPECT_EQ(vcl::FromCrLf("a\nb\rc\r\r\nd"), "a\nb\rc\r\nd");
}

TEST(GuiLayout, ScalingRoundsLikeMulDiv)
{
    struct Case {
        int pixels, dpi, scaled;
    };
    // The result is pixels * dpi / 120, rounded to the nearest whole number, so 120 dpi leaves a
    // size unchanged. 627 at 96 gives 501.6 and so 502; 627 at 144 gives 752.4 and so 752. For 3
    // at 100 the exact value is 2.5, which becomes 3, and -3 becomes -3.
    for (const Case& c : std::vector<Case>{
             {627, 96, 502},
             {449, 96, 359},
             {31, 96, 25},
             {3, 96, 2},
             {17, 96, 14},
             {16, 96, 13},
             {627, 120, 627},
             {627, 144, 752},
             {449, 192, 718},
             {-5, 96, -4},
             // Exactly half a pixel goes away from zero; just under half goes to zero.
             {1, 60, 1},
             {-1, 60, -1},
             {3, 100, 3},
             {-3, 100, -3},
             {1, 59, 0},
             {-1, 59, 0},
         }) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(vcl::TForm::Scaled(c.pixels, c.dpi), c.scaled);
    }
}

TEST_F(GuiLayer, LayoutIsScaledToTheScreenAndHandlersAreBoundByName)
{
    const int dpi = form->ScreenDpi();
    EXPECT_EQ(form->centralWidget()->size(), QSize(vcl::TForm::Scaled(400, dpi), vcl::TForm::Scaled(300, dpi)));
    // At 96 dpi the button's layout place {8, 160, 89, 33} becomes {6, 128, 71, 26}.
    EXPECT_EQ(form->Button1->geometry(),
        QRect(vcl::TForm::Scaled(8, dpi), vcl::TForm::Scaled(160, dpi), vcl::TForm::Scaled(89, dpi),
            vcl::TForm::Scaled(33, dpi)));
    EXPECT_EQ(form->centralWidget()->font().pixelSize(), vcl::TForm::Scaled(16, dpi));
    EXPECT_EQ(form->size(), form->minimumSize());  // fixed size
    EXPECT_EQ(form->size(), form->maximumSize());
    // An event converts to true only when a handler is bound to it. The check on Edit2 below shows
    // the other side: its OnExit stays empty although Edit1 has one.
    EXPECT_TRUE(form->Edit1->OnChange && form->Edit1->OnExit && form->Combo1->OnKeyDown && form->List1->OnClick);
    EXPECT_FALSE(form->Edit2->OnExit);
}

TEST_F(GuiLayer, ControlsRefuseCharactersWithoutACodeAndReadTheFirst255Bytes)
{
    form->Edit1->setFocus();
    // The omega has no code and is left out, while the euro sign is kept as the single byte 0x80.
    Type(form->Edit1, QString::fromUtf8("aΩ€"));
    EXPECT_EQ(form->Edit1->Text(), "a\x80");

    // Nothing on the clipboard has a code, so pasting must leave both boxes as they were: the edit
    // keeps what was typed and the memo stays empty.
    QApplication::clipboard()->setText(QString::fromUtf8("ΩΩ"));
    form->Edit1->paste();
    form->Memo1->setFocus();
    form->Memo1->paste();
    EXPECT_EQ(form->Edit1->Text(), "a\x80");
    EXPECT_EQ(form->Memo1->Text(), "");
    Type(form->Memo1, QString::fromUtf8("xΩ"));
    EXPECT_EQ(form->Memo1->Text(), "x");

    // Text() gives at most 255 bytes, so only the first 255 of these 300 can be read back.
    form->Edit2->SetText(std::string(300, 'n'));
    EXPECT_EQ(form->Edit2->Text().Length(), 255u);
    form->Memo1->SetText("one\r\ntwo");
    // Inside the memo a line ends in LF alone; Text() puts the CR back. Code that reads
    // toPlainText() and Text() therefore gets different lengths for the same lines.
    EXPECT_EQ(form->Memo1->toPlainText(), "one\ntwo");
    EXPECT_EQ(form->Memo1->Text(), "one\r\ntwo");
}

TEST_F(GuiLayer, ConfirmationBoxDefaultsToTheFirstButtonAndEscapesToTheSecond)
{
    struct Case {
        const char* what;
        vcl::TMsgDlgBtn first, second;
        ModalDriver::Answer answer;
        int result;
    };
    const std::vector<Case> cases = {
        {"Enter", vcl::mbYes, vcl::mbNo, ModalDriver::Key(Qt::Key_Return), vcl::mrYes},
        {"Escape", vcl::mbYes, vcl::mbNo, ModalDriver::Key(Qt::Key_Escape), vcl::mrNo},
        {"close", vcl::mbYes, vcl::mbNo, ModalDriver::CloseBox(), vcl::mrNo},
        {"click No", vcl::mbYes, vcl::mbNo, ModalDriver::Click("&No"), vcl::mrNo},
        {"Enter on OK", vcl::mbCancel, vcl::mbOK, ModalDriver::Key(Qt::Key_Return), vcl::mrOk},
        {"Escape to Cancel", vcl::mbOK, vcl::mbCancel, ModalDriver::Key(Qt::Key_Escape), vcl::mrCancel},
        {"close to Cancel", vcl::mbOK, vcl::mbCancel, ModalDriver::CloseBox(), vcl::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Qt::TextFormat format = Qt::AutoText;
        ModalDriver driver({ModalDriver::Then([&](QWidget* box) { format = MessageFormat(box); }, c.answer)});
        EXPECT_EQ(vcl::MessageDlg("Really?", {c.first, c.second}), c.result);
        EXPECT_EQ(format, Qt::PlainText);
        ASSERT_EQ(driver.Seen().size(), 1u);
        const vcl::testing::SeenBox& box = driver.Seen()[0];
        EXPECT_EQ(box.caption, "Confirm");
        EXPECT_EQ(box.text, "Really?");
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons.size(), 2);
        EXPECT_EQ(box.defaultButton, box.buttons.value(0));
        EXPECT_EQ(box.focus, box.buttons.value(0));
        EXPECT_EQ(box.escapeButton, box.buttons.value(1));
    }
}

// Escape answers Cancel where the box has it, else No, else its last button; the buttons stand
// in the order Yes, No, OK, Cancel, and a box asked with none has OK.
TEST_F(GuiLayer, ConfirmationBoxEscapesToCancelElseNoElseItsLastButton)
{
    struct Case {
        const char* what;
        std::function<int()> ask;
        QStringList buttons;
        int escaped;
    };
    const std::vector<Case> cases = {
        {"Yes No OK",
            [] {
                return vcl::MessageDlg("Really?", {vcl::mbOK, vcl::mbNo, vcl::mbYes});
            },
            {"&Yes", "&No", "&OK"}, vcl::mrNo},
        {"Yes No Cancel",
            [] {
                return vcl::MessageDlg("Really?", {vcl::mbYes, vcl::mbNo, vcl::mbCancel});
            },
            {"&Yes", "&No", "&Cancel"}, vcl::mrCancel},
        {"Yes OK",
            [] {
                return vcl::MessageDlg("Really?", {vcl::mbYes, vcl::mbOK});
            },
            {"&Yes", "&OK"}, vcl::mrOk},
        {"OK", [] { return vcl::MessageDlg("Really?", {vcl::mbOK}); }, {"&OK"}, vcl::mrOk},
        {"none", [] { return vcl::MessageDlg("Really?", {}); }, {"&OK"}, vcl::mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalDriver driver({ModalDriver::Key(Qt::Key_Escape)});
        EXPECT_EQ(c.ask(), c.escaped);
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].buttons, c.buttons);
        EXPECT_EQ(driver.Seen()[0].defaultButton, c.buttons.value(0));
    }
}

TEST_F(GuiLayer, HintFollowsTheControlUnderThePointerEnabledOrNot)
{
    QStringList shown;
    // The handler notes the hint at each call, so the list shows how often it ran as well as what
    // it found. Moving to the second edit adds an empty entry, which is how the first edit's hint
    // gets cleared.
    vcl::Application->OnHint = [&](vcl::TObject*) { shown << QString::fromStdString(vcl::Application->Hint()); };
    form->Edit1->SetEnabled(false);
    QTest::mouseMove(form->Edit1);
    QTest::mouseMove(form->Edit2);
    QTest::mouseMove(form->Edit1);
    EXPECT_EQ(shown, QStringList({"First edit", "", "First edit"}));
}

TEST_F(GuiLayer, ALabelGrowsToShowItsWholeCaptionOnceShown)
{
    QWidget window;
    // There is no form and no ReadLayout here, so the widening comes from the label itself when it
    // is shown. Its text is set before its box of 10 by 20, so setting the text cannot be what
    // widens it.
    auto* label = new vcl::TLabel(&window);
    label->setText("A caption far wider than its box");
    label->setGeometry(4, 4, 10, 20);
    window.show();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_EQ(label->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(label->height(), 20);
}

// Digits and capital letters have their ASCII codes, and the function keys run on from 112 for F1
// to 123 for F12. Some Qt keys share a code: Tab and Backtab both give 9, Return and Enter both
// 13. A handler cannot tell these apart by Key alone.
TEST(GuiKeys, QtKeysHaveThePlatformsVirtualKeyCodes)
{
    // The platform's codes, written out: a handler compares Key with them.
    const std::vector<std::pair<int, int>> named = {
        {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},
        {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
        {Qt::Key_0, 48},
        {Qt::Key_5, 53},
        {Qt::Key_9, 57},
        {Qt::Key_A, 65},
        {Qt::Key_M, 77},
        {Qt::Key_Z, 90},
        {Qt::Key_F1, 112},
        {Qt::Key_F2, 113},
        {Qt::Key_F10, 121},
        {Qt::Key_F12, 123},
        // Keys the program never names come as no key at all.
        {Qt::Key_F13, 0},
        {Qt::Key_Pause, 0},
        {Qt::Key_Print, 0},
        {Qt::Key_Meta, 0},
        {Qt::Key_Slash, 0},
        {Qt::Key_BracketLeft, 0},
        {Qt::Key_unknown, 0},
    };
    for (const auto& [qt, code] : named)
        EXPECT_EQ(vcl::VirtualKeyOf(qt), code) << QKeySequence(qt).toString().toStdString();
}

TEST(GuiKeys, ModifiersGiveTheShiftStateOfShiftAltAndCtrlOnly)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        vcl::TShiftState state;
    };
    // Meta and the keypad flag have no counterpart in the result and are dropped, but they do not
    // hide the others: the keypad flag with Ctrl still gives Ctrl.
    for (const Case& c : std::vector<Case>{
             {Qt::NoModifier, {}},
             {Qt::ShiftModifier, {vcl::ssShift}},
             {Qt::AltModifier, {vcl::ssAlt}},
             {Qt::ControlModifier, {vcl::ssCtrl}},
             {Qt::ControlModifier | Qt::ShiftModifier, {vcl::ssCtrl, vcl::ssShift}},
             {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, {vcl::ssCtrl, vcl::ssAlt, vcl::ssShift}},
             {Qt::MetaModifier | Qt::KeypadModifier, {}},
             {Qt::KeypadModifier | Qt::ControlModifier, {vcl::ssCtrl}},
         }) {
        SCOPED_TRACE(c.modifiers.toInt());
        EXPECT_EQ(vcl::ShiftStateOf(c.modifiers), c.state);
    }
}

// The tests run on the offscreen screen of 96 pixels per inch, and once more on a screen named
// after its density.
TEST_F(GuiLayer, TheScreenHasTheDensityItIsNamedFor)
{
    const QString name = form->screen()->name();
    // A screen named "120dpi" loses its last three characters and gives 120; a name without that
    // ending stands for 96. If the part before "dpi" is not a number, toInt() gives 0 and the
    // check fails, printing the name.
    const int named = name.endsWith(QLatin1String("dpi")) ? name.chopped(3).toInt() : 96;
    EXPECT_EQ(form->ScreenDpi(), named) << name.toStdString();
}
