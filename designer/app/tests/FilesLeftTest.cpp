// The program writes no file of its own but torwick.ini and the units the user
// saves: after a run through every command, a fresh home and configuration
// folder (with Qt's cache, data and runtime folders) hold torwick.ini alone.

#include "ScratchConfiguration.h"
#include "WindowFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>

#include <cstdlib>
#include <optional>

using vcl::testing::ModalDriver;

namespace {

// Set by the test for the run it starts in a process of its own.
constexpr const char* RootVariable = "TORWICK_TEST_FRESH_ROOT";

// Everything below folder, as paths relative to it.
QStringList Contents(const QString& folder)
{
    QStringList found;
    QDirIterator entries(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) found << QDir(folder).relativeFilePath(entries.next());
    found.sort();
    return found;
}

// New, a pick-list store, Save done and cancelled, About and Exit, as a user runs them.
void RunEveryCommand(const QString& root)
{
    RunningDesigner designer;
    designer.Start();
    {
        ModalDriver driver({ModalDriver::Click("&Yes")});
        MainForm->New1->trigger();
    }
    QTest::mouseClick(MainForm->CName, Qt::LeftButton);
    QTest::keyClicks(MainForm->CName, "TBlink");
    QTest::mouseClick(MainForm->CBase->lineEdit(), Qt::LeftButton);
    QTest::keyClick(MainForm->CBase, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(MainForm->CBase, "TMyBase");
    QTest::keyClick(MainForm->CBase, Qt::Key_Tab);  // stores the list: torwick.ini
    {
        ModalDriver driver({ModalDriver::TypeFileName(root + "/units/BLINK.PAS")});
        QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
    }
    {
        ModalDriver driver({ModalDriver::Key(Qt::Key_Escape)});
        MainForm->SaveItem->trigger();
    }
    {
        ModalDriver driver({ModalDriver::Click("OK")});
        MainForm->About1->trigger();
    }
    {
        ModalDriver driver({ModalDriver::Click("&OK")});
        MainForm->ExitItem->trigger();
    }
    EXPECT_TRUE(vcl::Application->Terminated());
    designer.Stop();
}

}  // namespace

TEST(FilesLeft, ARunLeavesNothingButTorwickIniInAFreshHomeAndConfiguration)
{
    // The run goes in a process of its own, started with the fresh folders
    // from its first step on, as a new start of the program is.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<torwick::testing::ScratchConfiguration> made;
    QString root = qEnvironmentVariable(RootVariable);
    if (root.isEmpty()) {
        made.emplace();
        root = QString::fromStdString(made->Root().string());
        for (const char* folder : {"home", "runtime", "units"}) ASSERT_TRUE(QDir(root).mkdir(folder));
        ASSERT_TRUE(QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        made->Set(RootVariable, root.toStdString());
        made->Set("HOME", (root + "/home").toStdString());
        made->Set("XDG_RUNTIME_DIR", (root + "/runtime").toStdString());
        // Qt's cache, data and state folders then lie in the fresh home.
        for (const char* variable : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            made->Set(variable, std::nullopt);
    }

    EXPECT_EXIT(
        {
            RunEveryCommand(root);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(Contents(root + "/home"), QStringList());
    EXPECT_EQ(Contents(root + "/config"), QStringList{"torwick.ini"});
    EXPECT_EQ(Contents(root + "/runtime"), QStringList());
    EXPECT_EQ(Contents(root + "/units"), QStringList{"BLINK.PAS"});
}
