// One whole job as a user does it: the blinking label typed into the window
// with keys and clicks only, saved through the real dialog, compared byte for byte.

#include "WindowFixture.h"

#include "BlinkUnit.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <string>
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

class EndToEnd : public WindowTest {};

}  // namespace

TEST_F(EndToEnd, TheBlinkingLabelTypedAndSavedGivesTheUnitByteForByte)
{
    ASSERT_EQ(BlinkUnit().size(), 975);
    TMainForm& f = *MainForm;

    TypeInto(f.CName, "TBlinkLabel");
    TypeOver(f.CBase, "TGraphicControl");
    ASSERT_EQ(f.CGroup->Text(), "Samples");  // left as it is
    TypeInto(f.CComment, "Blinking label");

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
    const QString path = target.filePath("BLINK.PAS");
    {
        vcl::testing::ModalDriver driver({vcl::testing::ModalDriver::TypeFileName(path)});
        Click(f.SaveBtn);
        ASSERT_TRUE(driver.AllAnswered());
    }
    QFile unit(path);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QByteArray written = unit.readAll();
    EXPECT_EQ(written, BlinkUnit()) << written.toStdString();
}
