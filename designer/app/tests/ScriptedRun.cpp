// A user's session run inside the real program, from its own event loop: a new base class
// typed and left (which stores its list), a unit saved as BIG.PAS in the current directory,
// then Exit. The text of every message box answered goes to standard output, one line each;
// a window that does not come in time ends the program with code 3.

#include "ModalScript.h"
#include "Sdimain.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using vcl::testing::ModalScript;

// Generous: the session runs beside many others on a busy machine.
constexpr std::chrono::seconds WindowDeadline{30};

void Fail(const QString& reason)
{
    std::printf("session failed: %s\n", qPrintable(reason));
    std::fflush(stdout);
    std::_Exit(3);
}

// Prints the box's text and clicks the button with this caption.
std::function<void(QMessageBox&)> Answer(const QString& caption)
{
    return [caption](QMessageBox& box) {
        std::printf("%s\n", qPrintable(box.text()));
        std::fflush(stdout);
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == caption) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        Fail("no button " + caption + " in " + box.text());
    };
}

void Expect(const ModalScript& script)
{
    if (!script.Finished()) Fail(script.Failure());
}

void Session()
{
    const auto active = [] { return MainForm != nullptr && MainForm->isActiveWindow(); };
    if (!QTest::qWaitFor(active, std::chrono::milliseconds(WindowDeadline).count())) Fail("no active main window");
    {
        ModalScript script(WindowDeadline);
        script.On<QMessageBox>(Answer("OK"));
        QTest::mouseClick(MainForm->CBase->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(MainForm->CBase, "TBigBase");
        QTest::keyClick(MainForm->CBase, Qt::Key_Tab);
        Expect(script);
    }
    {
        ModalScript script(WindowDeadline);
        script.On<QFileDialog>(vcl::testing::TypeFileName("BIG.PAS")).On<QMessageBox>(Answer("OK"));
        QTest::keyClicks(MainForm->CName, "TBig");
        MainForm->SaveItem->trigger();
        Expect(script);
    }
    ModalScript script(WindowDeadline);
    script.On<QMessageBox>(Answer("&OK"));
    MainForm->ExitItem->trigger();
    Expect(script);
}

// Runs once the event loop does; the application object is still being built here.
void ScheduleSession() { QTimer::singleShot(0, Session); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleSession)
