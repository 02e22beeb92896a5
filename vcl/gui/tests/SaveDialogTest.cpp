// The save dialog driven through Qt's real file dialog: typed names, filter choices, the replace
// question and the refusals, all answered from inside the modal loop by a ModalDriver.

#include "SaveDialog.h"

#include "DropText.h"
#include "Fixture.h"
#include "StartedProgram.h"
#include "TestFiles.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using vcl::TSaveDialog;
using vcl::testing::ModalDriver;

namespace {

const QString PascalFilter = QStringLiteral("Pascal Source (*.PAS)|*.PAS|All files (*.*)|*.*");
const char* const AllOptions = "ofOverwritePrompt|ofHideReadOnly|ofPathMustExist|ofNoReadOnlyReturn";
const QByteArray OldContent = "old";

QFileDialog& AsFileDialog(QWidget* box) { return *qobject_cast<QFileDialog*>(box); }

QString NameShown(QWidget* dialog)
{
    const QLineEdit* edit = vcl::testing::FileNameBox(dialog);
    return edit ? edit->text() : QString();
}

QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList Listed(QWidget* dialog)
{
    const auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // A function that returns a value cannot ASSERT.
    if (!view) {
        ADD_FAILURE() << "Qt's file dialog has no QListView \"listView\"";
        return {};
    }
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
    return Sorted(names);
}

// The directory is read in the background: give the listing time to become what is expected.
QStringList ListedOnceSettled(QWidget* dialog, const QStringList& expected)
{
    static_cast<void>(QTest::qWaitFor([&] { return Listed(dialog) == Sorted(expected); }, 3000));
    return Listed(dialog);
}

class SaveDialog : public GuiLayer {
protected:
    void SetUp() override
    {
        GuiLayer::SetUp();
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : {"a.pas", "B.PAS", "c.txt", "noext", "locked.pas"}) {
            QFile file(InFolder(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(OldContent);
        }
        ASSERT_TRUE(
            QFile::setPermissions(InFolder("locked.pas"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("sub")));
        // With no last path the dialog opens in the current directory.
        previousCurrent_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        NewDialog();
    }
    // A dialog with no last path, its filter and options set by name and text, as a stored layout sets them.
    void NewDialog()
    {
        saveDialog = std::make_unique<TSaveDialog>();
        ASSERT_TRUE(saveDialog->setProperty("Filter", PascalFilter));
        ASSERT_TRUE(saveDialog->setProperty("Options", AllOptions));
        ASSERT_EQ(saveDialog->Options(),
            TSaveDialog::ofOverwritePrompt | TSaveDialog::ofHideReadOnly | TSaveDialog::ofPathMustExist |
                TSaveDialog::ofNoReadOnlyReturn);
    }
    void TearDown() override
    {
        saveDialog.reset();
        QDir::setCurrent(previousCurrent_);
        GuiLayer::TearDown();
    }

    QString InFolder(const QString& name) const { return folder_.path() + u'/' + name; }
    // A path as FileName gives it: bytes in the file system's encoding.
    std::string PathInFolder(const QString& name) const { return QFile::encodeName(InFolder(name)).toStdString(); }

    std::unique_ptr<TSaveDialog> saveDialog;

private:
    QTemporaryDir folder_;
    QString previousCurrent_;
};

}  // namespace

TEST_F(SaveDialog, FilterChoicesListFilesRegardlessOfCase)
{
    QStringList choices;
    int choiceInForce = -1;
    QStringList underPascal;
    QStringList underAllFiles;
    QStringList underPascalAgain;
    QString nameAfterChoosing;
    ModalDriver driver({ModalDriver::Then(
        [&](QWidget* dialog) {
            const auto* fileTypeCombo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(fileTypeCombo, nullptr) << "Qt's file dialog has no QComboBox \"fileTypeCombo\"";
            const auto& fileTypes = *fileTypeCombo;
            for (int index = 0; index < fileTypes.count(); ++index) choices.append(fileTypes.itemText(index));
            choiceInForce = fileTypes.currentIndex();
            underPascal = ListedOnceSettled(dialog, {"a.pas", "B.PAS", "locked.pas", "sub"});
            QTest::keyClicks(vcl::testing::FileNameBox(dialog), QStringLiteral("x.txt"));
            vcl::testing::ChooseFileType(dialog, 1);
            underAllFiles = ListedOnceSettled(dialog, {"a.pas", "B.PAS", "c.txt", "locked.pas", "noext", "sub"});
            nameAfterChoosing = NameShown(dialog);
            // Back to the first: its patterns again, not those of the choice left.
            vcl::testing::ChooseFileType(dialog, 0);
            underPascalAgain = ListedOnceSettled(dialog, {"a.pas", "B.PAS", "locked.pas", "sub"});
        },
        ModalDriver::Key(Qt::Key_Escape))});

    EXPECT_FALSE(saveDialog->Execute());
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_EQ(choices, QStringList({"Pascal Source (*.PAS)", "All files (*.*)"}));
    EXPECT_EQ(choiceInForce, 0);
    EXPECT_EQ(underPascal, Sorted({"a.pas", "B.PAS", "locked.pas", "sub"}));
    EXPECT_EQ(underAllFiles, Sorted({"a.pas", "B.PAS", "c.txt", "locked.pas", "noext", "sub"}));
    EXPECT_EQ(underPascalAgain, Sorted({"a.pas", "B.PAS", "locked.pas", "sub"}));
    // Qt alone would have made it "x.*", the extension of the chosen pattern.
    EXPECT_EQ(nameAfterChoosing, QStringLiteral("x.txt"));
}

// "*" stands for any run of characters, none too, and "?" for one; the patterns of a choice may
// stand apart after their semicolons.
TEST_F(SaveDialog, PatternsTakeStarsAndQuestionMarksAsWildcards)
{
    struct Case {
        const char* filter;
        QStringList listed;
    };
    const std::vector<Case> cases = {
        {"Some|a*.pas; ?.TXT", {"a.pas", "c.txt", "sub"}},
        {"One letter|?.pas", {"a.pas", "B.PAS", "sub"}},
        {"Named|noext.*", {"noext", "sub"}},
        {"Any|*", {"a.pas", "B.PAS", "c.txt", "locked.pas", "noext", "sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_TRUE(saveDialog->setProperty("Filter", QString::fromLatin1(c.filter)));
        QStringList listed;
        ModalDriver driver({ModalDriver::Then(
            [&](QWidget* dialog) { listed = ListedOnceSettled(dialog, c.listed); }, ModalDriver::Key(Qt::Key_Escape))});
        EXPECT_FALSE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        EXPECT_EQ(listed, Sorted(c.listed));
    }
}

TEST_F(SaveDialog, TypedNameIsReturnedAsTyped)
{
    struct Case {
        const char* what;
        QString typed;
        int fileType;
        QString returned;
    };
    const std::vector<Case> cases = {
        {"no extension", "Blink", 0, "Blink"},
        {"no extension under All files", "Blink", 1, "Blink"},
        {"extension in its own case", "Blink.Pas", 0, "Blink.Pas"},
        {"two dots", "My.Comp.pas", 0, "My.Comp.pas"},
        {"into a subdirectory", "sub/Unit1", 0, "sub/Unit1"},
        {"through a parent step", "sub/../Back.pas", 0, "Back.pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDialog();  // each opens in the current directory
        ModalDriver driver({[&c](QWidget* dialog) {
            // Qt's own widgets, whatever the desktop offers: the refusals and the question are ours.
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_TRUE(files->testOption(QFileDialog::DontUseNativeDialog));
            vcl::testing::ChooseFileType(dialog, c.fileType);
            ModalDriver::TypeFileName(c.typed)(dialog);
        }});
        EXPECT_TRUE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        EXPECT_EQ(saveDialog->FileName(), PathInFolder(c.returned));
        EXPECT_FALSE(QFile::exists(InFolder(c.returned)));  // naming a file is not writing it
    }
}

// The name box is a one-line box: of what comes in with a line break, the part before it.
TEST_F(SaveDialog, NameBoxKeepsTheFirstLineOfWhatIsPastedOrDropped)
{
    enum class Way { Pasted, Dropped };
    struct Case {
        const char* what;
        Way way;
        QString held;  // in the box before, the cursor at its end less cursorBack
        int cursorBack;
        QString given;
        QString returned;
    };
    const std::vector<Case> cases = {
        {"pasted", Way::Pasted, "", 0, "A\nB.PAS", "A"},
        {"pasted with CR LF", Way::Pasted, "", 0, "Unit1.pas\r\nUnit2.pas", "Unit1.pas"},
        {"pasted with a lone CR", Way::Pasted, "", 0, "Blink.pas\rX", "Blink.pas"},
        {"pasted with a trailing line break", Way::Pasted, "", 0, "Blink.pas\n", "Blink.pas"},
        {"pasted inside the name", Way::Pasted, "Unit.pas", 4, "1\nUnused", "Unit1.pas"},
        {"pasted without a line break", Way::Pasted, "", 0, QString::fromUtf8("\xCE\xA9 \xE4\xB8\xAD.pas"),
            QString::fromUtf8("\xCE\xA9 \xE4\xB8\xAD.pas")},
        {"dropped", Way::Dropped, "", 0, "A\nB.PAS", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDialog();
        QString shown;
        ModalDriver driver({[&](QWidget* dialog) {
            QLineEdit* name = vcl::testing::FileNameBox(dialog);
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, c.held);
            for (int step = 0; step < c.cursorBack; ++step) QTest::keyClick(name, Qt::Key_Left);
            if (c.way == Way::Pasted) {
                QGuiApplication::clipboard()->setText(c.given);
                QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
            } else {
                vcl::testing::DropText(name, c.given);
            }
            shown = name->text();
            QTest::keyClick(name, Qt::Key_Return);
        }});
        EXPECT_TRUE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        EXPECT_EQ(shown, c.returned);
        EXPECT_EQ(saveDialog->FileName(), PathInFolder(c.returned));
    }
}

// A folder's name confirmed opens the folder, with the name box empty for a name in it.
TEST_F(SaveDialog, AConfirmedFolderIsOpenedWithAnEmptyName)
{
    QString folderOpened;
    QString nameLeft;
    ModalDriver driver({[&](QWidget* dialog) {
        ModalDriver::TypeFileName("sub")(dialog);
        folderOpened = AsFileDialog(dialog).directory().absolutePath();
        nameLeft = NameShown(dialog);
        ModalDriver::TypeFileName("Unit1.pas")(dialog);
    }});
    EXPECT_TRUE(saveDialog->Execute());
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_EQ(folderOpened, InFolder("sub"));
    EXPECT_EQ(nameLeft, QString());
    EXPECT_EQ(saveDialog->FileName(), PathInFolder("sub/Unit1.pas"));
}

TEST_F(SaveDialog, LastPathIsOfferedAgainAndKeptOnCancel)
{
    QString firstFolder;
    QString firstName;
    {
        ModalDriver driver({ModalDriver::Then(
            [&](QWidget* dialog) {
                firstFolder = AsFileDialog(dialog).directory().absolutePath();
                firstName = NameShown(dialog);
            },
            ModalDriver::TypeFileName("Unit1.pas"))});
        EXPECT_TRUE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
    }
    EXPECT_EQ(firstFolder, InFolder("").chopped(1));
    EXPECT_EQ(firstName, QString());
    EXPECT_EQ(saveDialog->FileName(), PathInFolder("Unit1.pas"));

    // Elsewhere now, so only the kept path can bring the dialog back to the folder.
    ASSERT_TRUE(QDir::setCurrent(InFolder("sub")));
    QString offeredFolder;
    QString offeredName;
    {
        ModalDriver driver({ModalDriver::Then(
            [&](QWidget* dialog) {
                offeredFolder = AsFileDialog(dialog).directory().absolutePath();
                offeredName = NameShown(dialog);
            },
            ModalDriver::Key(Qt::Key_Escape))});
        EXPECT_FALSE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
    }
    EXPECT_EQ(offeredFolder, InFolder("").chopped(1));
    EXPECT_EQ(offeredName, QStringLiteral("Unit1.pas"));
    EXPECT_EQ(saveDialog->FileName(), PathInFolder("Unit1.pas"));
}

// What one save leaves for the next: the name offered stands selected at every save of a session,
// when the dialog comes and once its folder is read, so that a name typed replaces it.
TEST_F(SaveDialog, TheNameOfferedStandsSelectedAtEverySave)
{
    for (int save = 1; save <= 4; ++save) {
        SCOPED_TRACE(save);
        const QString offered = save == 1 ? QString() : QStringLiteral("Unit%1.pas").arg(save - 1);
        const QString typed = QStringLiteral("Unit%1.pas").arg(save);
        QString selectedAtFirst;
        QString selectedOnceRead;
        ModalDriver driver({[&](QWidget* dialog) {
            QLineEdit* name = vcl::testing::FileNameBox(dialog);
            ASSERT_NE(name, nullptr);
            selectedAtFirst = name->selectedText();
            const auto read = [&] { return offered.isEmpty() || Listed(dialog).contains(offered); };
            EXPECT_TRUE(QTest::qWaitFor(read, 3000));
            selectedOnceRead = name->selectedText();
            // Typed as a user types: into the box as it stands.
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        }});
        EXPECT_TRUE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        EXPECT_EQ(selectedAtFirst, offered);
        EXPECT_EQ(selectedOnceRead, offered);
        EXPECT_EQ(saveDialog->FileName(), PathInFolder(typed));
        // As the writer leaves it, so that the next dialog lists the file it offers.
        QFile written(InFolder(typed));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    }
}

// A last path whose folder is gone: the dialog opens in the current directory.
TEST_F(SaveDialog, ALastPathWhoseFolderIsGoneOpensTheCurrentDirectory)
{
    ASSERT_TRUE(QDir(InFolder("")).mkdir(QStringLiteral("gone")));
    {
        ModalDriver saving({ModalDriver::TypeFileName("gone/Unit1.pas")});
        ASSERT_TRUE(saveDialog->Execute());
        ASSERT_TRUE(saving.AllAnswered());
    }
    ASSERT_EQ(saveDialog->FileName(), PathInFolder("gone/Unit1.pas"));
    ASSERT_TRUE(QDir(InFolder("")).rmdir(QStringLiteral("gone")));
    QString opened;
    ModalDriver driver(
        {ModalDriver::Then([&](QWidget* dialog) { opened = AsFileDialog(dialog).directory().absolutePath(); },
            ModalDriver::Key(Qt::Key_Escape))});
    EXPECT_FALSE(saveDialog->Execute());
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_EQ(opened, InFolder("").chopped(1));
}

TEST_F(SaveDialog, ReplaceQuestionAnsweredNoKeepsTheDialogOpen)
{
    ModalDriver driver({
        ModalDriver::TypeFileName("a.pas"),
        ModalDriver::Click("&No"),
        ModalDriver::Key(Qt::Key_Return),  // still open, the name still in its box
        ModalDriver::Click("&Yes"),
    });

    EXPECT_TRUE(saveDialog->Execute());
    EXPECT_TRUE(driver.AllAnswered());
    ASSERT_EQ(driver.Seen().size(), 4u);
    EXPECT_EQ(driver.Seen()[1].text, QStringLiteral("a.pas already exists.\nDo you want to replace it?"));
    EXPECT_EQ(driver.Seen()[1].defaultButton, QStringLiteral("&No"));
    EXPECT_EQ(saveDialog->FileName(), PathInFolder("a.pas"));
    QFile kept(InFolder("a.pas"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), OldContent);
}

TEST_F(SaveDialog, RefusedNameKeepsTheDialogOpen)
{
    struct Case {
        QString typed;
        QString refusal;  // {folder} stands for the test's folder
    };
    const std::vector<Case> cases = {
        {"missing/x.pas", "The folder {folder}/missing does not exist.\nChoose an existing folder."},
        {"a.pas/x.pas", "The folder {folder}/a.pas does not exist.\nChoose an existing folder."},
        // Refused before any replace question.
        {"locked.pas", "locked.pas is read-only.\nChoose another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString nameAfterRefusal;
        ModalDriver driver({
            ModalDriver::TypeFileName(c.typed),
            ModalDriver::Click("OK"),
            ModalDriver::Then(
                [&](QWidget* dialog) { nameAfterRefusal = NameShown(dialog); }, ModalDriver::Key(Qt::Key_Escape)),
        });
        EXPECT_FALSE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        ASSERT_EQ(driver.Seen().size(), 3u);
        EXPECT_EQ(driver.Seen()[1].text, QString(c.refusal).replace("{folder}", InFolder("").chopped(1)));
        EXPECT_EQ(nameAfterRefusal, c.typed);
        EXPECT_EQ(saveDialog->FileName(), "");
    }
}

// A name that takes no file is refused before any replace question, with what it is; a device
// that takes data as a file does is the writer's to answer.
TEST_F(SaveDialog, ATargetThatTakesNoFileIsRefusedBeforeTheReplaceQuestion)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(InFolder("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(InFolder("fifo"), InFolder("to-fifo")));
    const torwick::testing::BoundSocket socket(QFile::encodeName(InFolder("socket")).toStdString());
    ASSERT_EQ(socket.Failure(), "");
    const torwick::testing::PseudoTerminal terminal;
    ASSERT_EQ(terminal.Failure(), "");
    const QString terminalPath = QString::fromStdString(terminal.TerminalName());
    const QString terminalName = QFileInfo(terminalPath).fileName();

    struct Case {
        QString typed;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"fifo", "fifo is not a regular file.\nChoose another name."},
        {"to-fifo", "to-fifo is not a regular file.\nChoose another name."},
        {"socket", "socket is not a regular file.\nChoose another name."},
        {"/dev/tty", "tty is not a regular file.\nChoose another name."},
        {terminalPath, terminalName + " is not a regular file.\nChoose another name."},
        {"/dev/full", "full already exists.\nDo you want to replace it?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ModalDriver driver({
            ModalDriver::TypeFileName(c.typed),
            ModalDriver::Key(Qt::Key_Escape),  // OK for a refusal, No for the question
            ModalDriver::Key(Qt::Key_Escape),
        });
        EXPECT_FALSE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        ASSERT_EQ(driver.Seen().size(), 3u);
        EXPECT_EQ(driver.Seen()[1].text, c.shown);
        EXPECT_EQ(saveDialog->FileName(), "");
    }
}

namespace {

// A chain of folders deeper than a path may be long, made and removed through descriptors.
class DeepFolder {
public:
    DeepFolder(const QString& under, int levels) : path_(under)
    {
        const std::string name(200, 'd');
        int fd = ::open(QFile::encodeName(under).constData(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels && fd >= 0; ++level) {
            made_ += ::mkdirat(fd, name.c_str(), 0700) == 0 ? 1 : 0;
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path_ += u'/' + QString::fromStdString(name);
        }
        if (fd >= 0) ::close(fd);
    }
    ~DeepFolder() { RemoveBelow(QFile::encodeName(path_.left(path_.size() - made_ * 201)).constData(), made_); }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    QString Path() const { return path_; }
    int Made() const { return made_; }

private:
    static void RemoveBelow(const char* top, int levels)
    {
        const std::string name(200, 'd');
        std::vector<int> fds = {::open(top, O_RDONLY | O_DIRECTORY)};
        for (int level = 1; level < levels && fds.back() >= 0; ++level)
            fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
        for (auto fd = fds.rbegin(); fd != fds.rend(); ++fd) {
            if (*fd < 0) continue;
            ::unlinkat(*fd, name.c_str(), AT_REMOVEDIR);
            ::close(*fd);
        }
    }

    QString path_;
    int made_ = 0;
};

}  // namespace

// A name the system cannot take for its length is an invalid name, which the writer reports, not
// a missing folder.
TEST_F(SaveDialog, ANameTooLongForTheSystemIsNoMissingFolder)
{
    const DeepFolder deep(InFolder("sub"), 21);
    ASSERT_EQ(deep.Made(), 21);
    ASSERT_GT(QFile::encodeName(deep.Path()).size(), PATH_MAX);
    const QString longComponent(300, u'n');
    const std::vector<QString> cases = {deep.Path() + "/x.pas", InFolder(longComponent + "/x.pas")};
    for (const QString& typed : cases) {
        SCOPED_TRACE(typed.size());
        NewDialog();
        ModalDriver driver({[typed](QWidget* dialog) {
            vcl::testing::FileNameBox(dialog)->setText(typed);
            ModalDriver::Key(Qt::Key_Return)(dialog);
        }});
        EXPECT_TRUE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        EXPECT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(saveDialog->FileName(), QFile::encodeName(typed).toStdString());
    }
}

// A long name in a question or a refusal is cut in its middle: the box stays on the screen and
// each word of its message fits its width.
TEST_F(SaveDialog, ALongNameInABoxIsCutToFitTheScreen)
{
    const QString longName = "Start" + QString(240, u'x') + "End.pas";
    {
        QFile file(InFolder(longName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString missing = InFolder("First");
    for (int level = 0; level < 8; ++level) missing += u'/' + QString(200, u'm');
    missing += "/Last";

    struct Case {
        QString typed;
        QString starts;
        QString ends;
    };
    const std::vector<Case> cases = {
        {longName, "Start", "End.pas already exists.\nDo you want to replace it?"},
        {missing + "/x.pas", "The folder " + InFolder("").left(8), "/Last does not exist.\nChoose an existing folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends.toStdString());
        QString text;
        QRect box;
        QRect screen;
        int widestWord = 0;
        int labelWidth = 0;
        ModalDriver driver({
            [&c](QWidget* dialog) {
                vcl::testing::FileNameBox(dialog)->setText(c.typed);
                ModalDriver::Key(Qt::Key_Return)(dialog);
            },
            ModalDriver::Then(
                [&](QWidget* shown) {
                    const auto* message = qobject_cast<QMessageBox*>(shown);
                    ASSERT_NE(message, nullptr);
                    text = message->text();
                    box = message->frameGeometry();
                    screen = message->screen()->availableGeometry();
                    for (const QLabel* label : message->findChildren<QLabel*>()) {
                        if (label->text() != text) continue;
                        labelWidth = label->contentsRect().width();
                        for (const QString& word : text.split(QRegularExpression(QStringLiteral("[ \n]"))))
                            widestWord = std::max(widestWord, label->fontMetrics().horizontalAdvance(word));
                    }
                },
                ModalDriver::Key(Qt::Key_Escape)),
            ModalDriver::Key(Qt::Key_Escape),
        });
        EXPECT_FALSE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        EXPECT_TRUE(text.startsWith(c.starts)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.ends)) << text.toStdString();
        EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
        EXPECT_LE(box.width(), screen.width());
        EXPECT_GT(labelWidth, 0);
        EXPECT_LE(widestWord, labelWidth);
    }
}

// After a refusal the name box has the focus again, also when the name was confirmed with the
// dialog's Save button, so that what the user types next goes into the name.
TEST_F(SaveDialog, AfterARefusalTheNameBoxHasTheFocus)
{
    bool nameFocused = false;
    ModalDriver driver({
        [](QWidget* dialog) {
            QLineEdit* name = vcl::testing::FileNameBox(dialog);
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("locked.pas"));
            ModalDriver::Click("&Save")(dialog);
        },
        ModalDriver::Click("OK"),
        ModalDriver::Then(
            [&](QWidget* dialog) { nameFocused = QApplication::focusWidget() == vcl::testing::FileNameBox(dialog); },
            ModalDriver::Key(Qt::Key_Escape)),
    });
    EXPECT_FALSE(saveDialog->Execute());
    EXPECT_TRUE(driver.AllAnswered());
    ASSERT_EQ(driver.Seen().size(), 3u);
    EXPECT_EQ(driver.Seen()[1].text, QStringLiteral("locked.pas is read-only.\nChoose another name."));
    EXPECT_TRUE(nameFocused);
}

TEST_F(SaveDialog, EachOptionGatesItsCheck)
{
    struct Case {
        TSaveDialog::TOption without;
        QString typed;
        bool asksToReplace;
    };
    const std::vector<Case> cases = {
        {TSaveDialog::ofPathMustExist, "missing/x.pas", false},
        {TSaveDialog::ofNoReadOnlyReturn, "locked.pas", true},
        {TSaveDialog::ofOverwritePrompt, "a.pas", false},
    };
    const TSaveDialog::TOptions all = saveDialog->Options();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        NewDialog();
        saveDialog->SetOptions(all & ~TSaveDialog::TOptions(c.without));
        std::vector<ModalDriver::Answer> answers = {ModalDriver::TypeFileName(c.typed)};
        if (c.asksToReplace) answers.push_back(ModalDriver::Click("&Yes"));
        ModalDriver driver(answers);

        EXPECT_TRUE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        ASSERT_EQ(driver.Seen().size(), answers.size());
        EXPECT_EQ(saveDialog->FileName(), PathInFolder(c.typed));
        if (c.asksToReplace) {
            // In braces: the expectation is an if of its own.
            EXPECT_EQ(driver.Seen()[1].text, c.typed + QStringLiteral(" already exists.\nDo you want to replace it?"));
        }
    }
}

namespace {

// The icon the dialog's "Look in" box shows when it is first painted.
class FirstPaintedLookIn : public QObject {
public:
    FirstPaintedLookIn() { qApp->installEventFilter(this); }
    ~FirstPaintedLookIn() override { qApp->removeEventFilter(this); }
    qint64 icon = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_ && watched->objectName() == QLatin1String("lookInCombo")) {
            painted_ = true;
            const auto* box = static_cast<QComboBox*>(watched);
            icon = box->itemIcon(box->currentIndex()).cacheKey();
        }
        return false;
    }

private:
    bool painted_ = false;
};

}  // namespace

// Qt builds a new dialog for each Execute, and what it draws of an icon stays in Qt's pixmap cache
// under that icon's identity: unless every dialog shows the very icons of the first, each save
// leaves its pictures behind for the rest of the run.
TEST_F(SaveDialog, EveryDialogShowsTheIconsOfTheFirst)
{
    struct Icons {
        QMap<QString, qint64> buttons;  // by object name
        QList<qint64> places;           // the list of places beside the files
        qint64 lookIn = 0;
        qint64 titleIndent = 0;
    };
    const auto iconsOf = [](QWidget* dialog, Icons& icons) {
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (!button->icon().isNull()) icons.buttons[button->objectName()] = button->icon().cacheKey();
        const auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr) << "Qt's file dialog has no QListView \"sidebar\"";
        for (int row = 0; row < sidebar->model()->rowCount(); ++row)
            icons.places.append(sidebar->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey());
        const auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr) << "Qt's file dialog has no QTreeView \"treeView\"";
        const QVariant indent = details->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole);
        icons.titleIndent = indent.value<QIcon>().cacheKey();
    };
    Icons first;
    Icons second;
    for (Icons* icons : {&first, &second}) {
        // The same folder both times, the current directory, as when saving again.
        const FirstPaintedLookIn lookIn;
        ModalDriver driver(
            {ModalDriver::Then([&](QWidget* dialog) { iconsOf(dialog, *icons); }, ModalDriver::Key(Qt::Key_Escape))});
        EXPECT_FALSE(saveDialog->Execute());
        EXPECT_TRUE(driver.AllAnswered());
        icons->lookIn = lookIn.icon;
    }
    // Back, forward, up, new folder, list and details.
    EXPECT_EQ(first.buttons.size(), 6) << first.buttons.keys().join(u' ').toStdString();
    EXPECT_EQ(second.buttons, first.buttons);
    ASSERT_FALSE(first.places.isEmpty());
    EXPECT_FALSE(first.places.contains(0));
    EXPECT_EQ(second.places, first.places);
    EXPECT_NE(first.lookIn, 0);
    EXPECT_EQ(second.lookIn, first.lookIn);
    EXPECT_NE(first.titleIndent, 0);
    EXPECT_EQ(second.titleIndent, first.titleIndent);
}

// FileName is the path as the file system takes it: the name's characters encoded as it names files.
TEST_F(SaveDialog, FileNameIsInTheFileSystemsEncoding)
{
    const QString typed = QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC.pas");
    ModalDriver driver({[typed](QWidget* dialog) {
        vcl::testing::FileNameBox(dialog)->setText(typed);
        ModalDriver::Key(Qt::Key_Return)(dialog);
    }});
    EXPECT_TRUE(saveDialog->Execute());
    EXPECT_EQ(saveDialog->FileName(), QFile::encodeName(InFolder(typed)).toStdString());
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(saveDialog->FileName())), InFolder(typed));
}

// The guard every window test relies on: a wrong answer fails instead of hanging in exec().
TEST_F(SaveDialog, TheDriverClosesADialogThatNobodyAnswersAndFails)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver waitsForAQuestion({ModalDriver::Click("&Yes")}, 200);
            EXPECT_FALSE(saveDialog->Execute());
        },
        "no button \"&Yes\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver answersNothing({}, 200);
            EXPECT_FALSE(saveDialog->Execute());
        },
        "left open");
}
