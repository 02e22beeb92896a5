// One whole job as a user does it: the blinking label typed into the window
// with keys and clicks only, saved through the real dialog, compared byte for
// byte; once as given, once with every header value changed; and with keys
// alone, twice in one session with New between.

#include "BlinkUnit.h"
#include "WindowFixture.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

QByteArray BlinkUnit() { return QByteArray::fromStdString(torwick::testing::BlinkUnit); }

void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

// A click into the box, then the keys.
void TypeInto(QWidget* box, const QString& text)
{
    Click(box);
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString() << " took no focus";
    QTest::keyClicks(box, text);
}

// Ctrl+A first, so that the keys replace what the box holds.
void TypeOver(QWidget* box, const QString& text)
{
    Click(box);
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString() << " took no focus";
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
    else QTest::keyClicks(box, text);
}

// The header of a row: what the user types in the four boxes, and the unit's file name.
struct Header {
    const char* what;
    const char* className;
    const char* baseClass;
    const char* palettePage;  // nullptr: left as the reset gives it
    const char* comment;
    const char* fileName;
};

void PrintTo(const Header& h, std::ostream* out) { *out << h.what; }

// The reference unit with its header values replaced, each of which must occur in it.
QByteArray UnitFor(const Header& h)
{
    std::string unit = torwick::testing::BlinkUnit;
    const std::pair<std::string, std::string> replaced[] = {
        {"Unit BLINK;", "Unit " + std::string(h.fileName).substr(0, std::string(h.fileName).find('.')) + ";"},
        {"TBlinkLabel", h.className},
        {"class(TGraphicControl)", "class(" + std::string(h.baseClass) + ")"},
        {"RegisterComponents('Samples',",
            "RegisterComponents('" + std::string(h.palettePage ? h.palettePage : "Samples") + "',"},
        {"{Blinking label}", "{" + std::string(h.comment) + "}"},
    };
    for (const auto& [from, to] : replaced) {
        std::size_t at = unit.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        for (; at != std::string::npos; at = unit.find(from, at + to.size())) unit.replace(at, from.size(), to);
    }
    return QByteArray::fromStdString(unit);
}

const std::vector<Header> Headers = {
    {"TheBlinkingLabel", "TBlinkLabel", "TGraphicControl", nullptr, "Blinking label", "BLINK.PAS"},
    // Every header value away from what the reset gives.
    {"EveryHeaderValueChanged", "TFlashLabel", "TCustomControl", "Additional", "Flashing label", "FLASH.PAS"},
};

class EndToEnd : public WindowTest, public ::testing::WithParamInterface<Header> {};

}  // namespace

TEST_P(EndToEnd, TheUnitTypedAndSavedHoldsEveryValueTypedByteForByte)
{
    ASSERT_EQ(BlinkUnit().size(), 975);
    const Header& h = GetParam();
    TMainForm& f = *MainForm;

    TypeInto(f.CName, h.className);
    TypeOver(f.CBase, h.baseClass);
    if (h.palettePage) TypeOver(f.CGroup, h.palettePage);
    else ASSERT_EQ(f.CGroup->Text(), "Samples");  // left as it is
    TypeInto(f.CComment, h.comment);

    TypeInto(f.CProp, "Interval");
    TypeInto(f.PType, "Integer");
    ASSERT_EQ(f.PRead->Text(), "FInterval");  // the proposal stays
    TypeOver(f.PWrite, "SetInterval");
    TypeInto(f.PDefault, "500");
    ASSERT_TRUE(f.BPublish->Checked());
    QTest::keyClick(f.PDefault, Qt::Key_Return);

    // Add left the focus in CProp with the name selected: the next name replaces it.
    QTest::keyClicks(f.CProp, "Running");
    TypeOver(f.PType, "Boolean");
    TypeOver(f.PRead, "GetRunning");
    TypeOver(f.PWrite, "");
    ASSERT_EQ(f.PDefault->Text(), "");
    Click(f.BPublic);
    Click(f.PAdd);

    QTemporaryDir target;
    const QString path = target.filePath(h.fileName);
    {
        vcl::testing::ModalDriver driver({vcl::testing::ModalDriver::TypeFileName(path)});
        Click(f.SaveBtn);
        ASSERT_TRUE(driver.AllAnswered());
    }
    const QByteArray written = torwick::testing::FileBytes(path);
    EXPECT_EQ(written, UnitFor(h)) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryHeader, EndToEnd, ::testing::ValuesIn(Headers),
    [](const ::testing::TestParamInfo<Header>& h) { return std::string(h.param.what); });

namespace {

// Keys for the control that has the focus, as the keyboard sends them.
void Keys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Tab on to the control named, which must be the next one; a combo box has its edit field focused.
void TabTo(const char* control)
{
    Key(Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<vcl::TComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
    ASSERT_EQ(focus ? focus->objectName().toStdString() : "no control", control);
}

// The worked example with keys only, from CName focused and empty: Tab selects what a box holds,
// so that the keys replace it; Enter adds; the arrow moves the choice to Public.
void TypeTheWorkedExampleByKeyboard()
{
    ASSERT_EQ(FocusedName(), "CName");
    Keys("TBlinkLabel");
    ASSERT_NO_FATAL_FAILURE(TabTo("CBase"));
    Keys("TGraphicControl");
    ASSERT_NO_FATAL_FAILURE(TabTo("CGroup"));
    ASSERT_NO_FATAL_FAILURE(TabTo("CComment"));
    Keys("Blinking label");
    ASSERT_NO_FATAL_FAILURE(TabTo("CProp"));
    Keys("Interval");
    ASSERT_NO_FATAL_FAILURE(TabTo("PType"));
    Keys("Integer");
    ASSERT_NO_FATAL_FAILURE(TabTo("PRead"));
    ASSERT_NO_FATAL_FAILURE(TabTo("PWrite"));
    Keys("SetInterval");
    ASSERT_NO_FATAL_FAILURE(TabTo("PDefault"));
    Keys("500");
    Key(Qt::Key_Return);

    ASSERT_EQ(FocusedName(), "CProp");
    Keys("Running");
    ASSERT_NO_FATAL_FAILURE(TabTo("PType"));
    Keys("Boolean");
    ASSERT_NO_FATAL_FAILURE(TabTo("PRead"));
    Keys("GetRunning");
    ASSERT_NO_FATAL_FAILURE(TabTo("PWrite"));
    Key(Qt::Key_Backspace);
    ASSERT_NO_FATAL_FAILURE(TabTo("PDefault"));
    // Into the radio pair, on its checked button, and the arrow to Public: the keys go on as a
    // user's would wherever the focus landed, so that the unit shows what they did.
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "BPublish");
    Key(Qt::Key_Down);
    EXPECT_EQ(FocusedName(), "BPublic");
    Key(Qt::Key_Return);
}

QByteArray SavedAs(const QString& path)
{
    vcl::testing::ModalDriver driver({vcl::testing::ModalDriver::TypeFileName(path)});
    MainForm->SaveItem->trigger();
    EXPECT_TRUE(driver.AllAnswered());
    return torwick::testing::FileBytes(path);
}

}  // namespace

// What the first job left (the focus last on Public, which New checks off again) does not
// change what the same keys do the second time.
TEST_F(WindowTest, TheWorkedExampleTypedByKeyboardTwiceWithNewBetweenSavesTheSameUnit)
{
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(TypeTheWorkedExampleByKeyboard());
        QTemporaryDir target;
        const QByteArray written = SavedAs(target.filePath(QStringLiteral("BLINK.PAS")));
        EXPECT_EQ(written, BlinkUnit()) << written.toStdString();

        vcl::testing::ModalDriver driver({vcl::testing::ModalDriver::Click("&Yes")});
        MainForm->New1->trigger();
        ASSERT_TRUE(driver.AllAnswered());
        // The reset disabled CProp, which had the focus: keys go nowhere until Tab.
        ASSERT_EQ(FocusedName(), "no control");
        QTest::keyClick(MainForm, Qt::Key_Tab);
    }
}
