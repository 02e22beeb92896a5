// What the window shows is what Save writes, also for text that comes from
// outside: the clipboard, a drop, an input method; and the save dialog saves
// the name typed after a refusal at once.

#include "BlinkUnit.h"
#include "DropText.h"
#include "PickListSteps.h"
#include "WindowFixture.h"
#include "Windows1252Text.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

using vcl::testing::ModalDriver;

namespace {

enum class Way { Pasted, Dropped, InputMethod };

// The text arrives in the box as the user gives it: a click into the box and Ctrl+A, then
// Ctrl+V with the text on the real clipboard, a drop onto it, or an input method's commit.
void Give(QWidget* box, Way way, const QString& text)
{
    QWidget* edit = box;
    if (auto* combo = qobject_cast<QComboBox*>(box)) edit = combo->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    switch (way) {
    case Way::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::Dropped: {
        QWidget* target = edit;
        if (auto* memo = qobject_cast<vcl::TMemo*>(box)) target = memo->viewport();
        vcl::testing::DropText(target, text);
        break;
    }
    case Way::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
        break;
    }
    }
}

class ShownIsSaved : public WindowTest {
protected:
    std::string Stored() const
    {
        return torwick::testing::FileBytes(QDir(ConfigurationDirectory()).filePath("torwick.ini").toStdString());
    }

    torwick::testing::BeepCounter beeps;
};

struct ClassNameCase {
    const char* what;
    Way way;
    const char* given;  // UTF-8
    const char* name;   // what CName holds and the unit names, Windows-1252
    int beeps;
};

void PrintTo(const ClassNameCase& c, std::ostream* out) { *out << c.what; }

const std::vector<ClassNameCase> ClassNameCases = {
    {"PastedLines", Way::Pasted, "TLine1\nLine2\r\nLine3", "TLine1", 0},
    {"DroppedLines", Way::Dropped, "TLine1\r\nLine2", "TLine1", 0},
    {"InputMethodLines", Way::InputMethod, "TLine1\nLine2", "TLine1", 0},
    {"PastedWithoutCode", Way::Pasted, "TÉcole中X",
        "T\xC9"
        "coleX",
        1},
    {"DroppedWithoutCode", Way::Dropped, "TÉcole😀X",
        "T\xC9"
        "coleX",
        1},
    {"InputMethodWithoutCode", Way::InputMethod, "T中文X", "TX", 1},
};

class ClassNameFromOutside : public ShownIsSaved, public ::testing::WithParamInterface<ClassNameCase> {};

}  // namespace

TEST_P(ClassNameFromOutside, TheUnitHeadingStaysOnOneRowAndNamesWhatTheBoxShows)
{
    const ClassNameCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Give(MainForm->CName, c.way, QString::fromUtf8(c.given)));
    EXPECT_EQ(MainForm->CName->Text(), c.name);
    EXPECT_EQ(MainForm->CName->text(), vcl::DecodeWindows1252(c.name));  // shown as held
    EXPECT_EQ(beeps.Count(), c.beeps);
    EXPECT_TRUE(MainForm->CProp->Enabled());  // CNameChange ran

    const std::string unit = SaveThroughTheDialog().toStdString();
    const std::string name = c.name;
    EXPECT_NE(unit.find("\r\n" + name + "= class(TComponent)\r\nprivate\r\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\r\n  RegisterComponents('Samples',[" + name + "]);\r\nend;"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\r\n\nconstructor " + name + ".Create(AOwner:TComponent);\r\n"), std::string::npos) << unit;
    EXPECT_EQ(unit.find("Line2"), std::string::npos) << unit;
}

INSTANTIATE_TEST_SUITE_P(ShownIsSaved, ClassNameFromOutside, ::testing::ValuesIn(ClassNameCases),
    [](const ::testing::TestParamInfo<ClassNameCase>& c) { return std::string(c.param.what); });

// The list never takes an entry with a line break, so every later store still works.
TEST_F(ShownIsSaved, APastedBaseClassWithALineBreakIsStoredUpToItAndLaterStoresWork)
{
    ASSERT_NO_FATAL_FAILURE(Give(MainForm->CBase, Way::Pasted, QStringLiteral("BaseA\nBaseB")));
    EXPECT_EQ(MainForm->CBase->Text(), "BaseA");
    QTest::keyClick(MainForm->CBase, Qt::Key_Tab);
    EXPECT_EQ(MainForm->CBase->Text(), "BaseA");
    EXPECT_NE(Stored().find("|TComboBox|BaseA|\n"), std::string::npos) << Stored();

    ASSERT_NO_FATAL_FAILURE(Give(MainForm->CBase, Way::Dropped, QStringLiteral("BaseC\r\n")));
    QTest::keyClick(MainForm->CBase, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(MainForm->CBase, "TOther");
    QTest::keyClick(MainForm->CBase, Qt::Key_Tab);
    EXPECT_NE(Stored().find("|TComboBox|BaseA|TOther|\n"), std::string::npos) << Stored();
    // The guard of the fixture fails the test on any error report.
}

TEST_F(ShownIsSaved, TheCommentKeepsItsLineBreaksAsCrLfAndLeavesOutWhatHasNoCode)
{
    ASSERT_NO_FATAL_FAILURE(Give(MainForm->CComment, Way::Pasted, QString::fromUtf8("first\nsecond中\r\nthird")));
    EXPECT_EQ(MainForm->CComment->Text(), "first\r\nsecond\r\nthird");
    EXPECT_EQ(beeps.Count(), 1);
    const std::string unit = SaveThroughTheDialog().toStdString();
    EXPECT_NE(unit.find("{first\r\nsecond\r\nthird}\n\r\n"), std::string::npos) << unit;
}

TEST_F(ShownIsSaved, APickListTextTooLongToStoreStaysInTheBoxCutAt255AndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Give(MainForm->CBase, Way::Pasted, QString(300, u'B')));
    const std::string cut(255, 'B');
    EXPECT_EQ(MainForm->CBase->Text(), cut);
    QTest::keyClick(MainForm->CBase, Qt::Key_Tab);
    EXPECT_EQ(MainForm->CBase->Text(), cut);
    EXPECT_EQ(Stored().find(cut), std::string::npos);  // too long for the file
    MainForm->CName->SetText("TLong");
    const std::string unit = SaveThroughTheDialog().toStdString();
    // The row itself is cut at 255 characters, as every composed row is.
    EXPECT_NE(unit.find("\r\nTLong= class(" + std::string(242, 'B') + "\r\n"), std::string::npos) << unit;
}

// ---- The save dialog after a refusal ------------------------------------------------------------

namespace {

struct RefusalCase {
    const char* what;
    const char* refused;  // typed first, in the folder; {} where none
    const char* refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

const std::vector<RefusalCase> RefusalCases = {
    {"MissingFolder", "nodir/X.PAS", "The folder {folder}/nodir does not exist.\nChoose an existing folder."},
    {"ReadOnlyFile", "ro.pas", "ro.pas is read-only.\nChoose another name."},
};

class AfterARefusal : public WindowTest, public ::testing::WithParamInterface<RefusalCase> {};

}  // namespace

TEST_P(AfterARefusal, TheNextValidNameIsSavedOnTheFirstConfirmationAsTyped)
{
    QTemporaryDir folder;
    {
        QFile readOnly(folder.filePath("ro.pas"));
        ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("ro.pas"), QFile::ReadOwner));
    ASSERT_TRUE(QDir(folder.path()).mkdir("out"));
    MainForm->CName->SetText("TBlink");

    const QString refused = folder.filePath(GetParam().refused);
    const QString valid = folder.filePath("out/NEW1.PAS");
    QString folderOpened;
    QString folderAfterRefusal;
    // The refusal comes while the first name is confirmed; the second name is typed once it is answered.
    ModalDriver driver({
        [&](QWidget* box) {
            auto& dialog = *qobject_cast<QFileDialog*>(box);
            folderOpened = dialog.directory().absolutePath();
            ModalDriver::TypeFileName(refused)(box);
            folderAfterRefusal = dialog.directory().absolutePath();
            ModalDriver::TypeFileName(valid)(box);
        },
        ModalDriver::Click("OK"),
    });
    QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(driver.Seen().size(), 2u);
    EXPECT_EQ(driver.Seen()[1].text, QString::fromLatin1(GetParam().refusal).replace("{folder}", folder.path()));
    EXPECT_EQ(folderAfterRefusal, folderOpened);      // it went nowhere
    EXPECT_FALSE(QApplication::activeModalWidget());  // the first Enter after the refusal saved
    EXPECT_EQ(MainForm->SaveDialog->FileName(), QFile::encodeName(valid).toStdString());
    EXPECT_EQ(QDir(folder.filePath("out")).entryList(QDir::Files), QStringList{"NEW1.PAS"});
    EXPECT_TRUE(torwick::testing::FileBytes(valid).contains("TBlink= class(TComponent)\r\n"));
}

INSTANTIATE_TEST_SUITE_P(ShownIsSaved, AfterARefusal, ::testing::ValuesIn(RefusalCases),
    [](const ::testing::TestParamInfo<RefusalCase>& c) { return std::string(c.param.what); });

// ---- The save dialog's own size -----------------------------------------------------------------

TEST_F(WindowTest, TheSaveDialogShowsNameSizeTypeAndDateWholeAndCanBeResized)
{
    QTemporaryDir folder;
    {
        QFile unit(folder.filePath("BLINK.PAS"));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write(QByteArray::fromStdString(torwick::testing::BlinkUnit));
    }

    struct Column {
        int shown = 0, needed = 0;
    };
    std::vector<Column> columns;
    int viewWidth = 0;
    bool detailed = false;
    bool resizable = false;
    ModalDriver driver({ModalDriver::Then(
        [&](QWidget* box) {
            auto& dialog = *qobject_cast<QFileDialog*>(box);
            dialog.setDirectory(folder.path());  // gone to as a user goes there
            detailed = dialog.viewMode() == QFileDialog::Detail;
            resizable = dialog.minimumWidth() < dialog.width() && dialog.width() < dialog.maximumWidth() &&
                dialog.minimumHeight() < dialog.height() && dialog.height() < dialog.maximumHeight();
            // Qt names its details view; should it be renamed, this fails here rather than unseen.
            auto* treeView = dialog.findChild<QTreeView*>("treeView");
            ASSERT_NE(treeView, nullptr) << "Qt's file dialog has no \"treeView\" any more";
            QAbstractItemView* details = treeView;  // where the content width is public
            QHeaderView* header = treeView->header();
            // The folder is read in the background; the columns fit once it is.
            const auto fitted = [&] {
                if (details->model()->rowCount(details->rootIndex()) != 1) return false;
                for (int c = 0; c < header->count(); ++c)
                    if (header->sectionSize(c) < details->sizeHintForColumn(c)) return false;
                return true;
            };
            EXPECT_TRUE(QTest::qWaitFor(fitted, 5000));
            for (int c = 0; c < header->count(); ++c)
                columns.push_back(
                    {header->sectionSize(c), std::max(details->sizeHintForColumn(c), header->sectionSizeHint(c))});
            viewWidth = details->viewport()->width();
        },
        ModalDriver::Key(Qt::Key_Escape))});
    MainForm->SaveItem->trigger();
    ASSERT_TRUE(driver.AllAnswered());
    EXPECT_TRUE(detailed);
    EXPECT_TRUE(resizable);
    ASSERT_EQ(columns.size(), 4u);  // name, size, type, date
    int total = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_GE(columns[c].shown, columns[c].needed) << "column " << c;
        total += columns[c].shown;
    }
    EXPECT_LE(total, viewWidth);  // all four in view, no scrolling
}

// Qt offers no public way to the dialog's name box: should a Qt version name it otherwise, the
// dialog would complete names and save by the list's selection again; this says so at once.
TEST_F(WindowTest, TheSaveDialogStillHasTheNameBoxItReliesOn)
{
    bool completes = true;
    ModalDriver driver({ModalDriver::Then(
        [&](QWidget* box) {
            const QLineEdit* name = vcl::testing::FileNameBox(box);
            completes = name && name->completer() != nullptr;
        },
        ModalDriver::Key(Qt::Key_Escape))});
    MainForm->SaveItem->trigger();
    ASSERT_TRUE(driver.AllAnswered());
    EXPECT_FALSE(completes);
}
