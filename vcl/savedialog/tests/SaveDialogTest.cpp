// The save dialog driven through Qt's real file dialog: typed names, filter choices, the replace
// question and the refusals, all answered from inside the modal loop by a ModalScript.

#include "SaveDialog.h"
#include "ModalScript.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vcl::TSaveDialog;
using vcl::testing::ChooseFileType;
using vcl::testing::ModalScript;
using vcl::testing::Press;
using vcl::testing::PressEnter;
using vcl::testing::PressEscape;
using vcl::testing::TypeFileName;

namespace {

// Splits at "|" into two choices, index 0 for "*.PAS" and index 1 for "*.*". The pattern is in
// capitals while one file on disk is a.pas, so a listing that told case apart would fail.
const QString PascalFilter = QStringLiteral("Pascal Source (*.PAS)|*.PAS|All files (*.*)|*.*");
// Flag names joined by "|", the text form Qt converts into a flags property. accept() tests three
// of them; ofHideReadOnly has no check there and only has to survive the conversion.
const char* const AllOptions = "ofOverwritePrompt|ofHideReadOnly|ofPathMustExist|ofNoReadOnlyReturn";
// Written into every file by init(), so a test can read it back and see that a file was left
// alone.
const QByteArray OldContent = "old";

QLineEdit& FileNameEdit(QFileDialog& dialog) { return *dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Reads the rows through the view's own model and root, so the result is what the user sees after
// the pattern filter. Sorted, so that row order plays no part in a comparison.
QStringList Listed(QFileDialog& dialog)
{
    const auto& view = *dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row)
        names.append(view.model()->index(row, 0, view.rootIndex()).data().toString());
    names.sort();
    return names;
}

// The directory is read in the background: give the listing time to become what is expected.
QStringList ListedOnceSettled(QFileDialog& dialog, QStringList expected)
{
    // Listed() returns its names sorted, and the lists are compared element by element.
    expected.sort();
    // Waiting runs the event loop, which lets the file system model deliver its entries. A timeout
    // is dropped on purpose: the listing as it then stands goes back to the caller, whose QCOMPARE
    // shows the difference.
    static_cast<void>(QTest::qWaitFor([&] { return Listed(dialog) == expected; }, 3000));
    return Listed(dialog);
}

QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

}  // namespace

// Qt Test finds the private slots by name, takes the rows of a test from the slot ending in _data,
// and calls init() and cleanup() around each row. Every row so gets a new folder and a new dialog
// without a last path.
class TSaveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterChoicesListFilesRegardlessOfCase();
    void typedNameIsReturnedAsTyped_data();
    void typedNameIsReturnedAsTyped();
    void lastPathIsOfferedAgainAndKeptOnCancel();
    void replaceQuestionAnsweredNoKeepsTheDialogOpen();
    void refusedNameKeepsTheDialogOpen_data();
    void refusedNameKeepsTheDialogOpen();
    void eachOptionGatesItsCheck_data();
    void eachOptionGatesItsCheck();
    void scriptClosesADialogThatNobodyAnswers();

private:
    // Joins with "/" because the dialog returns cleaned paths in that form, so the results can be
    // compared as plain strings.
    QString InFolder(const QString& name) const { return folder_->path() + u'/' + name; }

    // Deletes the folder and what is in it when reset.
    std::unique_ptr<QTemporaryDir> folder_;
    // The process-wide current directory as it was before init(), for cleanup() to restore.
    QString previousCurrent_;
    std::unique_ptr<TSaveDialog> saveDialog_;
};

void TSaveDialogTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // a.pas and B.PAS differ in the case of the extension, c.txt falls outside "*.PAS", and noext
    // is there for "*.*" to take although it has no dot.
    for (const char* name : {"a.pas", "B.PAS", "c.txt", "noext", "locked.pas"}) {
        QFile file(InFolder(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(OldContent);
    }
    // Clears every write bit after the content is written. With no bit left, IsReadOnly() goes by
    // the mark, so the refusal also comes when the tests run as the superuser.
    QVERIFY(QFile::setPermissions(InFolder("locked.pas"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Stays listed under both choices, being a directory, and serves as an existing target for
    // names such as "sub/Unit1".
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("sub")));
    // With no last path the dialog opens in the current directory.
    previousCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_->path()));

    // Set by name and text, as a stored layout does.
    saveDialog_ = std::make_unique<TSaveDialog>();
    QVERIFY(saveDialog_->setProperty("Filter", PascalFilter));
    QVERIFY(saveDialog_->setProperty("Options", AllOptions));
    // Compares the flags themselves, so a name lost in the conversion from text shows here and not
    // as a puzzling failure in a later check.
    QCOMPARE(saveDialog_->Options(),
        TSaveDialog::ofOverwritePrompt | TSaveDialog::ofHideReadOnly | TSaveDialog::ofPathMustExist |
            TSaveDialog::ofNoReadOnlyReturn);
}

void TSaveDialogTest::cleanup()
{
    saveDialog_.reset();
    // Must come before the folder is removed, or the process would be left standing in a deleted
    // directory.
    QDir::setCurrent(previousCurrent_);
    folder_.reset();
}

void TSaveDialogTest::filterChoicesListFilesRegardlessOfCase()
{
    // The step only records and the checks follow after Execute(). A failed QCOMPARE returns just
    // from the function it stands in, so inside the lambda it would leave the dialog open until
    // the script gave up.
    QStringList choices;
    int choiceInForce = -1;
    QStringList underPascal;
    QStringList underAllFiles;
    QString nameAfterChoosing;
    ModalScript script;
    script.On<QFileDialog>([&](QFileDialog& dialog) {
        const auto& fileTypes = *dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int index = 0; index < fileTypes.count(); ++index) choices.append(fileTypes.itemText(index));
        choiceInForce = fileTypes.currentIndex();
        underPascal = ListedOnceSettled(dialog, {"a.pas", "B.PAS", "locked.pas", "sub"});
        // Typed before the choice changes, so that there is a name whose extension the change
        // could affect.
        QTest::keyClicks(&FileNameEdit(dialog), QStringLiteral("x.txt"));
        // "*.*" is stored as two expressions, "*.*" and, with its last two characters cut, "*".
        // The second one lets noext through.
        ChooseFileType(dialog, 1);
        underAllFiles = ListedOnceSettled(dialog, {"a.pas", "B.PAS", "c.txt", "locked.pas", "noext", "sub"});
        nameAfterChoosing = FileNameEdit(dialog).text();
        PressEscape()(dialog);
    });

    // Blocks until the step presses Escape, which makes it return false. The script has to exist
    // before this call, as nothing after it runs while the dialog is open.
    QVERIFY(!saveDialog_->Execute(nullptr));
    QVERIFY2(script.Finished(), qPrintable(script.Failure()));
    QCOMPARE(choices, QStringList({"Pascal Source (*.PAS)", "All files (*.*)"}));
    QCOMPARE(choiceInForce, 0);
    QCOMPARE(underPascal, Sorted({"a.pas", "B.PAS", "locked.pas", "sub"}));
    QCOMPARE(underAllFiles, Sorted({"a.pas", "B.PAS", "c.txt", "locked.pas", "noext", "sub"}));
    // Qt alone would have made it "x.*", the extension of the chosen pattern.
    QCOMPARE(nameAfterChoosing, QStringLiteral("x.txt"));
}

void TSaveDialogTest::typedNameIsReturnedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("returned");

    // No ".pas" is added although the Pascal choice is in force, because the dialog has an empty
    // default suffix.
    QTest::newRow("no extension") << "Blink" << 0 << "Blink";
    QTest::newRow("no extension under All files") << "Blink" << 1 << "Blink";
    QTest::newRow("extension in its own case") << "Blink.Pas" << 0 << "Blink.Pas";
    QTest::newRow("two dots") << "My.Comp.pas" << 0 << "My.Comp.pas";
    QTest::newRow("into a subdirectory") << "sub/Unit1" << 0 << "sub/Unit1";
    // The path is cleaned after the dialog closes, so "sub/.." drops out and Back.pas lands in the
    // folder itself.
    QTest::newRow("through a parent step") << "sub/../Back.pas" << 0 << "Back.pas";
}

void TSaveDialogTest::typedNameIsReturnedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, fileType);
    QFETCH(QString, returned);

    ModalScript script;
    script.On<QFileDialog>([&](QFileDialog& dialog) {
        // For index 0 this sends no key, as the first choice is already in force.
        ChooseFileType(dialog, fileType);
        TypeFileName(typed)(dialog);
    });

    QVERIFY(saveDialog_->Execute(nullptr));
    QVERIFY2(script.Finished(), qPrintable(script.Failure()));
    QCOMPARE(saveDialog_->FileName(), InFolder(returned));
    QVERIFY(!QFile::exists(InFolder(returned)));  // naming a file is not writing it
}

void TSaveDialogTest::lastPathIsOfferedAgainAndKeptOnCancel()
{
    QString firstFolder;
    QString firstName;
    ModalScript first;
    first.On<QFileDialog>([&](QFileDialog& dialog) {
        // Read before typing, while the box still holds what Offer() put there.
        firstFolder = dialog.directory().absolutePath();
        firstName = FileNameEdit(dialog).text();
        TypeFileName("Unit1.pas")(dialog);
    });
    QVERIFY(saveDialog_->Execute(nullptr));
    QVERIFY2(first.Finished(), qPrintable(first.Failure()));
    QCOMPARE(firstFolder, folder_->path());
    QCOMPARE(firstName, QString());
    QCOMPARE(saveDialog_->FileName(), InFolder("Unit1.pas"));

    // Elsewhere now, so only the kept path can bring the dialog back to the folder.
    QVERIFY(QDir::setCurrent(InFolder("sub")));
    QString offeredFolder;
    QString offeredName;
    ModalScript second;
    // The first script is still in scope and polling. It takes this dialog for one left open once
    // its own 5 s pass, so the step has to close it sooner.
    second.On<QFileDialog>([&](QFileDialog& dialog) {
        offeredFolder = dialog.directory().absolutePath();
        offeredName = FileNameEdit(dialog).text();
        PressEscape()(dialog);
    });
    QVERIFY(!saveDialog_->Execute(nullptr));
    QVERIFY2(second.Finished(), qPrintable(second.Failure()));
    QCOMPARE(offeredFolder, folder_->path());
    QCOMPARE(offeredName, QStringLiteral("Unit1.pas"));
    // Execute() stores a path only when the dialog was accepted, so Escape leaves the earlier one.
    QCOMPARE(saveDialog_->FileName(), InFolder("Unit1.pas"));
}

void TSaveDialogTest::replaceQuestionAnsweredNoKeepsTheDialogOpen()
{
    QString question;
    ModalScript script;
    // Enter in the first step blocks inside the question, which the second step answers. "No"
    // makes accept() return without closing, so the third step finds the same dialog, and its
    // Enter asks again.
    script.On<QFileDialog>(TypeFileName("a.pas"))
        .On<QMessageBox>(Press(QMessageBox::No, &question))
        .On<QFileDialog>(PressEnter())  // still open, the name still in its box
        .On<QMessageBox>(Press(QMessageBox::Yes));

    QVERIFY(saveDialog_->Execute(nullptr));
    QVERIFY2(script.Finished(), qPrintable(script.Failure()));
    QCOMPARE(question, QStringLiteral("a.pas already exists.\nDo you want to replace it?"));
    QCOMPARE(saveDialog_->FileName(), InFolder("a.pas"));
    QFile kept(InFolder("a.pas"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Even after "Yes" the content is the old one: the dialog returns a path and writes nothing.
    QCOMPARE(kept.readAll(), OldContent);
}

void TSaveDialogTest::refusedNameKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");  // {folder} stands for the test's folder

    QTest::newRow("missing directory") << "missing/x.pas"
                                       << "The folder {folder}/missing does not exist.\nChoose an existing folder.";
    // The parent path exists but is a file, so the isDir() check refuses it with the same message
    // as a missing folder.
    QTest::newRow("a file for a directory") << "a.pas/x.pas"
                                            << "The folder {folder}/a.pas does not exist.\nChoose an existing folder.";
    // Refused before any replace question.
    QTest::newRow("read-only file") << "locked.pas"
                                    << "locked.pas is read-only.\nChoose another name.";
}

void TSaveDialogTest::refusedNameKeepsTheDialogOpen()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    QString shown;
    QString nameAfterRefusal;
    ModalScript script;
    // The refusal returns from accept() with the dialog still open, so a third step is needed to
    // read the name and cancel.
    script.On<QFileDialog>(TypeFileName(typed))
        .On<QMessageBox>(Press(QMessageBox::Ok, &shown))
        .On<QFileDialog>([&](QFileDialog& dialog) {
            nameAfterRefusal = FileNameEdit(dialog).text();
            PressEscape()(dialog);
        });

    QVERIFY(!saveDialog_->Execute(nullptr));
    QVERIFY2(script.Finished(), qPrintable(script.Failure()));
    // The folder's path is known only at run time, so the placeholder is filled in here, on this
    // row's own copy.
    QCOMPARE(shown, refusal.replace(QStringLiteral("{folder}"), folder_->path()));
    QCOMPARE(nameAfterRefusal, typed);
    QCOMPARE(saveDialog_->FileName(), QString());
}

void TSaveDialogTest::eachOptionGatesItsCheck_data()
{
    QTest::addColumn<int>("without");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asksToReplace");

    QTest::newRow("ofPathMustExist") << int(TSaveDialog::ofPathMustExist) << "missing/x.pas" << false;
    // Without the read-only check the name goes on to the next one, and as locked.pas exists, the
    // replace question appears.
    QTest::newRow("ofNoReadOnlyReturn") << int(TSaveDialog::ofNoReadOnlyReturn) << "locked.pas" << true;
    QTest::newRow("ofOverwritePrompt") << int(TSaveDialog::ofOverwritePrompt) << "a.pas" << false;
}

void TSaveDialogTest::eachOptionGatesItsCheck()
{
    QFETCH(int, without);
    QFETCH(QString, typed);
    QFETCH(bool, asksToReplace);

    // Takes one option away and keeps the others, so a change in behaviour can come only from that
    // one. init() sets all of them again for the next row.
    saveDialog_->SetOptions(saveDialog_->Options() & ~TSaveDialog::TOptions(without));
    QString question;
    ModalScript script;
    script.On<QFileDialog>(TypeFileName(typed));
    // The step is added only where a question is due. In the other rows an unexpected box would
    // count as left open after the last step and fail the script.
    if (asksToReplace) script.On<QMessageBox>(Press(QMessageBox::Yes, &question));

    QVERIFY(saveDialog_->Execute(nullptr));
    QVERIFY2(script.Finished(), qPrintable(script.Failure()));
    QCOMPARE(saveDialog_->FileName(), InFolder(typed));
    if (asksToReplace) QCOMPARE(question, typed + QStringLiteral(" already exists.\nDo you want to replace it?"));
}

// The guard every window test relies on: a wrong script fails instead of hanging in exec().
void TSaveDialogTest::scriptClosesADialogThatNobodyAnswers()
{
    using namespace std::chrono_literals;
    // The file dialog is modal but is no QMessageBox, so the step never fits. After 200 ms the
    // script fails and rejects the dialog, which lets Execute() return false.
    ModalScript waitsForAQuestion(200ms);
    waitsForAQuestion.On<QMessageBox>(Press(QMessageBox::Yes));
    QVERIFY(!saveDialog_->Execute(nullptr));
    QCOMPARE(waitsForAQuestion.Failure(), QStringLiteral("step 1: no QMessageBox opened within 200 ms"));

    // Has no steps, so any modal window counts as unanswered. The script above stopped its timer
    // when it failed and does not interfere.
    ModalScript answersNothing(200ms);
    QVERIFY(!saveDialog_->Execute(nullptr));
    // The dialog's own class has no Q_OBJECT, so its meta-object gives the name of the Qt base
    // class.
    QCOMPARE(answersNothing.Failure(), QStringLiteral("a QFileDialog was left open after the last step"));
}

// Creates the QApplication that widgets need. The .moc file is included below because a class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TSaveDialogTest)
#include "SaveDialogTest.moc"
