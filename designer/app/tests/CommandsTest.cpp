// The commands New, Exit, About and Save with their confirmations.

#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <cstdlib>

using vcl::testing::ModalDriver;

namespace {

// A definition with something in every place New resets, and the two it leaves alone.
void FillTheWindow()
{
    MainForm->CName->SetText("TBlink");
    MainForm->CBase->SetText("TControl");
    MainForm->CGroup->SetText("Additional");
    MainForm->CComment->SetText("first\r\nsecond");
    MainForm->PType->SetText("Integer");
    MainForm->CProp->SetText("Interval");
    MainForm->PRead->SetText("GetInterval");
    MainForm->PWrite->SetText("SetInterval");
    MainForm->PDefault->SetText("100");
    // New goes back to BPublish, so the pair starts on the other button.
    MainForm->BPublic->SetChecked(true);
    // Enabled by hand, without an entry selected in PBox, so that the comparison after New can
    // tell that this flag was left alone.
    MainForm->PRemove->SetEnabled(true);
}

// What the tests compare before and after a command. The values are given by position, in State()
// and in the literal for a reset window, so a changed member order must be followed in both: two
// swapped strings or two swapped flags would still compile.
struct WindowState {
    std::string name, base, group, comment, type, prop, read, write, defaultValue;
    bool published, propEnabled, removeEnabled;
    int entries;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Reads the controls themselves into strings of its own, so a snapshot taken earlier keeps its
// values while the window changes.
WindowState State()
{
    const TMainForm& f = *MainForm;
    return {f.CName->Text().Str(), f.CBase->Text().Str(), f.CGroup->Text().Str(), f.CComment->Text().Str(),
        f.PType->Text().Str(), f.CProp->Text().Str(), f.PRead->Text().Str(), f.PWrite->Text().Str(),
        f.PDefault->Text().Str(), f.BPublish->Checked(), f.CProp->Enabled(), f.PRemove->Enabled(), f.PBox->Count()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowState. A failed comparison then prints readable text instead of raw bytes. The three flags
// come out as adjacent digits: the reset window prints as |TComponent|Samples||Integer|||||101|0.
void PrintTo(const WindowState& s, std::ostream* out)
{
    *out << s.name << "|" << s.base << "|" << s.group << "|" << s.comment << "|" << s.type << "|" << s.prop << "|"
         << s.read << "|" << s.write << "|" << s.defaultValue << "|" << s.published << s.propEnabled << s.removeEnabled
         << "|" << s.entries;
}

}  // namespace

// No comes first, since the filled window is needed unchanged for the Yes that follows. The first
// round uses the menu action and the second the tool button, so both ways into the command are
// covered.
TEST_F(WindowTest, NewAnsweredNoChangesNothingAndYesResetsTheDefinition)
{
    FillTheWindow();
    const WindowState filled = State();
    {
        // The driver must exist before the command is triggered, because the trigger returns only
        // after the box has been answered. The block ends it before the next driver is made.
        ModalDriver driver({ModalDriver::Click("&No")});
        MainForm->New1->trigger();
        // An assertion rather than an expectation, as the next line reads the first element.
        ASSERT_EQ(driver.Seen().size(), 1u);
        const vcl::testing::SeenBox& box = driver.Seen()[0];
        EXPECT_EQ(box.caption, "Confirm");
        EXPECT_EQ(box.text, "Start new component?");
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QStringList({"&Yes", "&No"}));
        EXPECT_EQ(box.defaultButton, "&Yes");
        EXPECT_EQ(box.escapeButton, "&No");
    }
    EXPECT_EQ(State(), filled);

    {
        ModalDriver driver({ModalDriver::Key(Qt::Key_Return)});  // Enter: the first button, Yes
        QTest::mouseClick(MainForm->NewBtn, Qt::LeftButton);
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    // PType's text and PRemove's enabled state stay as they were.
    const WindowState reset{"", "TComponent", "Samples", "", "Integer", "", "", "", "", true, false, true, 0};
    EXPECT_EQ(State(), reset);
    // PAdd and PBox are not part of WindowState, so they are checked on their own.
    EXPECT_FALSE(MainForm->PAdd->Enabled());
    EXPECT_FALSE(MainForm->PBox->Enabled());
}

// New disables PType by emptying CProp; the focus that Qt then moves away is no
// exit from the box, so its text is not added to its list nor stored.
TEST_F(WindowTest, NewWhileTheTypeBoxHasTheFocusAddsNothingToItsList)
{
    // The order matters: CProp is enabled only once CName has text, and PType only once CProp has
    // some. Keys sent to a box that is still disabled would be lost.
    QTest::keyClicks(MainForm->CName, "TBlink");
    QTest::keyClicks(MainForm->CProp, "Interval");
    MainForm->PType->setFocus();
    QTest::keyClicks(MainForm->PType, "TMyType");
    // Counted after the typing, so that only an addition made by New itself can change the number.
    const int types = MainForm->PType->Items().Count();
    {
        ModalDriver driver({ModalDriver::Click("&Yes")});
        MainForm->New1->trigger();
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    EXPECT_FALSE(MainForm->PType->Enabled());
    EXPECT_EQ(MainForm->PType->Items().Count(), types);
    // The typed text outlives the reset, which shows that the unchanged count does not come from
    // the text having been cleared first.
    EXPECT_EQ(MainForm->PType->Text(), "TMyType");
    EXPECT_FALSE(QFile::exists(ConfigurationDirectory() + "/torwick.ini"));
}

// Exit, Alt+X, the tool button and the window's own close command all go through FormClose.
class CloseTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Takes one of the names given to the test suite below. A name that matches none of the first
    // three closes the native window, so a misspelt one would quietly repeat that case. Alt+X is
    // sent to an edit box, to show that the shortcut also works while text is being entered.
    static void CloseTheWindow(const std::string& how)
    {
        if (how == "Exit") MainForm->ExitItem->trigger();
        else if (how == "Alt+X") QTest::keyClick(MainForm->CName, Qt::Key_X, Qt::AltModifier);
        else if (how == "ExitBtn") QTest::mouseClick(MainForm->ExitBtn, Qt::LeftButton);
        else MainForm->windowHandle()->close();
    }
};

// Runs once for each way of closing. Cancel has to be tried before OK, because OK hides the window
// and marks the application as terminated.
TEST_P(CloseTest, AsksReallyQuitAndCancelKeepsEverything)
{
    FillTheWindow();
    const WindowState filled = State();
    {
        ModalDriver driver({ModalDriver::Click("&Cancel")});
        CloseTheWindow(GetParam());
        ASSERT_EQ(driver.Seen().size(), 1u);
        const vcl::testing::SeenBox& box = driver.Seen()[0];
        EXPECT_EQ(box.caption, "Confirm");
        EXPECT_EQ(box.text, "Really Quit?");
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QStringList({"&OK", "&Cancel"}));
        EXPECT_EQ(box.defaultButton, "&OK");
        EXPECT_EQ(box.escapeButton, "&Cancel");
    }
    // A refused close must leave no trace: the window still shown, the application not ending and
    // the definition as it was.
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_EQ(State(), filled);

    {
        ModalDriver driver({ModalDriver::Click("&OK")});
        CloseTheWindow(GetParam());
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_TRUE(vcl::Application->Terminated());
}

// The last argument makes the test names. GoogleTest accepts only letters, digits and underscores
// there and needs the names to be distinct, so Alt+X becomes AltX and window close becomes
// windowclose.
INSTANTIATE_TEST_SUITE_P(EveryWay, CloseTest, ::testing::Values("Exit", "Alt+X", "ExitBtn", "window close"),
    [](const ::testing::TestParamInfo<const char*>& way) {
        std::string name = way.param;
        // The cast is needed because isalnum is undefined for a negative char.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

// Properties that hold while the box is hidden are checked once. The places of its controls are
// checked on each opening, from inside the box's event loop.
TEST_F(WindowTest, AboutBoxOpensAgainAndAgainAndClosesByOkEnterAndItsClose)
{
    const int dpi = AboutBox->ScreenDpi();
    // The expected places are in layout units and the widgets' in pixels, so every expected size
    // goes through the form's own scaling for the current screen.
    const auto scaled = [dpi](int pixels) { return vcl::TForm::Scaled(pixels, dpi); };
    // Places in the layout's unit, relative to the container.
    const struct {
        const char* name;
        const char* kind;
        const char* parent;
        int left, top, width, height;
        const char* caption;
    } controls[] = {
        {"Panel1", "vcl::TPanel", "ClientArea", 10, 10, 351, 201, ""},
        {"ProgramIcon", "vcl::TImage", "Panel1", 34, 26, 39, 39, ""},
        {"ProductName", "vcl::TLabel", "Panel1", 110, 20, 168, 20, "Kelvane"},
        {"Version", "vcl::TLabel", "Panel1", 110, 50, 87, 20, "Version 1.0"},
        {"Copyright", "vcl::TLabel", "Panel1", 10, 100, 229, 20, "Copyright © 2026 Brask"},
        {"Comments", "vcl::TLabel", "Panel1", 10, 130, 177, 20, "Component skeletons"},
        {"OKButton", "vcl::TBitBtn", "ClientArea", 150, 223, 81, 41, "OK"},
    };
    // Checked while the box is open: a label fits its caption once shown.
    const auto expectControls = [&] {
        for (const auto& row : controls) {
            SCOPED_TRACE(row.name);
            auto* widget = AboutBox->findChild<QWidget*>(row.name);
            // This leaves only the lambda, not the test, so the remaining rows are skipped while
            // the box is still closed by its answer.
            ASSERT_NE(widget, nullptr);
            EXPECT_STREQ(widget->metaObject()->className(), row.kind);
            EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
            const QRect place = widget->geometry();
            EXPECT_EQ(place.topLeft(), QPoint(scaled(row.left), scaled(row.top)));
            EXPECT_EQ(place.height(), scaled(row.height));
            // A label grows to show its caption, but for the wrapping one; the rest keep their width.
            if (auto* label = qobject_cast<vcl::TLabel*>(widget)) {
                EXPECT_EQ(place.width(), ShownLabelWidth(*label, scaled(row.width)));
                EXPECT_EQ(label->text(), QString::fromUtf8(row.caption));
            } else {
                EXPECT_EQ(place.width(), scaled(row.width));
            }
            // The product name has a larger, bold font and is checked separately below. The
            // std::string makes this a comparison of text; two plain pointers would compare
            // addresses.
            if (row.name != std::string("ProductName")) {
                EXPECT_EQ(widget->font().pixelSize(), scaled(16));
                EXPECT_FALSE(widget->font().bold());
            }
        }
    };
    EXPECT_EQ(AboutBox->property("FontName").toString(), "System");
    EXPECT_EQ(AboutBox->OKButton->text(), "OK");
    EXPECT_FALSE(AboutBox->OKButton->icon().isNull());
    EXPECT_EQ(AboutBox->Panel1->frameShape(), QFrame::Panel);
    EXPECT_EQ(AboutBox->Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(AboutBox->centralWidget()->size(), QSize(vcl::TForm::Scaled(373, dpi), vcl::TForm::Scaled(273, dpi)));
    EXPECT_TRUE(AboutBox->ProductName->font().bold());
    EXPECT_EQ(AboutBox->ProductName->font().pixelSize(), vcl::TForm::Scaled(22, dpi));
    EXPECT_FALSE(AboutBox->ProgramIcon->pixmap().isNull());
    EXPECT_TRUE(AboutBox->ProgramIcon->hasScaledContents());
    // A dialog border: a close button, no minimize or maximize button, fixed size.
    EXPECT_EQ(AboutBox->windowType(), Qt::Dialog);
    EXPECT_TRUE(AboutBox->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(AboutBox->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(AboutBox->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The comment wraps within its place instead of growing out of it.
    EXPECT_TRUE(AboutBox->Comments->wordWrap());
    EXPECT_EQ(AboutBox->Comments->width(), vcl::TForm::Scaled(177, dpi));

    // OK stands at both ends, so the box is also opened once more after it was dismissed through
    // its close command.
    const std::vector<ModalDriver::Answer> closings = {
        ModalDriver::Click("OK"),
        ModalDriver::Key(Qt::Key_Return),
        ModalDriver::CloseBox(),
        ModalDriver::Click("OK"),
    };
    for (const auto& closing : closings) {
        QRect frame, screenArea;
        // Then runs the checks while the box is open and afterwards gives the closing answer. The
        // frame and the screen area are stored in outer variables, as the box is hidden again by
        // the time the trigger returns.
        ModalDriver driver({ModalDriver::Then(
            [&](QWidget* box) {
                frame = box->frameGeometry();
                screenArea = box->screen()->availableGeometry();
                expectControls();
                // Plain text keeps a caption that contains markup characters from being rendered
                // as rich text.
                for (const vcl::TLabel* label : box->findChildren<vcl::TLabel*>())
                    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            },
            closing)});
        MainForm->About1->trigger();
        // Centred on the screen, every time it opens.
        EXPECT_LE(std::abs(frame.center().x() - screenArea.center().x()), 1) << frame.x();
        // One pixel of slack, because QRect computes its centre in whole pixels: a width of 100
        // from 0 gives 49, a width of 101 gives 50.
        EXPECT_LE(std::abs(frame.center().y() - screenArea.center().y()), 1) << frame.y();
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].caption, "About");
        EXPECT_EQ(driver.Seen()[0].objectName, "AboutBox");
        EXPECT_EQ(driver.Seen()[0].focus, "OK");
        EXPECT_FALSE(AboutBox->isVisible());
    }
    EXPECT_TRUE(MainForm->isVisible());
}

// ---- Save ---------------------------------------------------------------------------------------

namespace {

// Makes an answer that enters the path in the save dialog and then runs the optional callback.
// Both are captured by copy, since the answer runs later, when the driver meets the box.
ModalDriver::Answer TypeInSaveDialog(const QString& path, std::function<void()> afterwards = {})
{
    return [path, afterwards](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        // Without this a message box in place of the dialog would lead to a null pointer in the
        // typing below.
        ASSERT_NE(dialog, nullptr) << "not the save dialog: " << box->metaObject()->className();
        ModalDriver::TypeFileName(path)(dialog);
        // At this point the dialog has taken the name but the save has not yet written, which lets
        // a test change the disk in between.
        if (afterwards) afterwards();
    };
}

}  // namespace

// Only the class name is set, so the base class and the group in the unit are the ones a new
// definition starts with.
TEST_F(WindowTest, SaveWritesTheUnitThroughTheSaveDialog)
{
    QTemporaryDir target;
    const QString path = target.filePath("BLINK.PAS");
    MainForm->CName->SetText("TBlink");
    {
        ModalDriver driver({TypeInSaveDialog(path)});
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    const QByteArray unit = torwick::testing::FileBytes(path);
    // The unit is named after the file, BLINK, and not after the class TBlink. The bytes are
    // compared raw, so the line endings count as well: a single line feed after the first line,
    // then a carriage return with a line feed.
    EXPECT_TRUE(unit.startsWith("Unit BLINK;\n\r\n")) << unit.left(40).toStdString();
    EXPECT_TRUE(unit.contains("TBlink= class(TComponent)\r\n"));
    EXPECT_TRUE(unit.contains("RegisterComponents('Samples',[TBlink]);"));
    EXPECT_EQ(MainForm->SaveDialog->FileName(), QFile::encodeName(path).toStdString());  // offered again next time

    // Cancelling writes nothing, also over an existing file.
    QFile::remove(path);
    {
        ModalDriver driver({[](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }});
        MainForm->SaveItem->trigger();
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    // The unit saved above was removed beforehand, so a file found here could only come from the
    // cancelled save.
    EXPECT_FALSE(QFile::exists(path));
}

// Each case makes the save fail at a different point, and both must end in the same kind of box
// with the window's contents kept, so that the user can save again elsewhere.
TEST_F(WindowTest, FailingSaveShowsTheStandardErrorBoxAndLeavesTheDefinitionAlone)
{
    FillTheWindow();
    const WindowState filled = State();
    QTemporaryDir target;
    const QString vanishing = target.filePath("gone");
    // The folder must exist at first, or the dialog would not accept a name inside it.
    ASSERT_TRUE(QDir().mkpath(vanishing));

    // There is one answer for each box the case brings up, and the message belongs to the last of
    // them.
    struct Case {
        const char* what;
        std::vector<ModalDriver::Answer> answers;
        const char* message;
    };
    // On Linux /dev/full can be opened, but every write to it fails for lack of space. As it
    // already exists, the dialog first asks about overwriting, so this case has three boxes where
    // the missing folder has two.
    const std::vector<Case> cases = {
        // The folder goes away between the dialog's check and the writing.
        {"missing directory",
            {TypeInSaveDialog(vanishing + "/UNIT1.PAS", [vanishing] { QDir(vanishing).removeRecursively(); }),
                ModalDriver::Click("OK")},
            "Invalid filename."},
        {"full disk", {TypeInSaveDialog("/dev/full"), ModalDriver::Click("&Yes"), ModalDriver::Click("OK")},
            "Disk full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalDriver driver(c.answers);
        MainForm->SaveItem->trigger();
        // Too few boxes would mean that the error was never reported. The check also makes sure
        // that back() has an element to return.
        ASSERT_EQ(driver.Seen().size(), c.answers.size());
        const vcl::testing::SeenBox& report = driver.Seen().back();
        // The caption is the application title that StartDesigner sets.
        EXPECT_EQ(report.caption, "Kelvane");
        EXPECT_EQ(report.text, c.message);
        EXPECT_EQ(report.icon, QMessageBox::Critical);
        EXPECT_EQ(report.buttons, QStringList({"OK"}));
        EXPECT_EQ(State(), filled);
        EXPECT_TRUE(MainForm->isVisible());
    }
}
