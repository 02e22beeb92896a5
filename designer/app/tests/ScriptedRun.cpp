// A user's session run inside the real program, from its own event loop: a new base class
// typed and left (which stores its list), a unit saved as BIG.PAS in the current directory,
// then Exit. The text of every message box answered goes to standard output, one line each;
// a window that does not come in time ends the program with code 3.

#include "ModalDriver.h"
#include "Sdimain.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using vcl::testing::ModalDriver;

// Generous: the session runs beside many others on a busy machine.
constexpr std::chrono::seconds WindowDeadline{30};

void Fail(const QString& reason)
{
    std::printf("session failed: %s\n", qPrintable(reason));
    std::fflush(stdout);
    std::_Exit(3);
}

// Runs one step of the session with its boxes answered in order, then prints their texts.
void Step(std::vector<ModalDriver::Answer> answers, const std::function<void()>& step)
{
    ModalDriver driver(std::move(answers), static_cast<int>(std::chrono::milliseconds(WindowDeadline).count()));
    step();
    if (!driver.AllAnswered()) Fail("a box did not come");
    for (const vcl::testing::SeenBox& box : driver.Seen()) {
        if (!box.text.isEmpty()) std::printf("%s\n", qPrintable(box.text));
    }
    std::fflush(stdout);
}

void Session()
{
    const auto active = [] { return MainForm != nullptr && MainForm->isActiveWindow(); };
    if (!QTest::qWaitFor(active, std::chrono::milliseconds(WindowDeadline).count())) Fail("no active main window");
    Step({ModalDriver::Click("OK")}, [] {
        QTest::mouseClick(MainForm->CBase->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(MainForm->CBase, "TBigBase");
        QTest::keyClick(MainForm->CBase, Qt::Key_Tab);
    });
    Step({ModalDriver::TypeFileName("BIG.PAS"), ModalDriver::Click("OK")}, [] {
        QTest::keyClicks(MainForm->CName, "TBig");
        MainForm->SaveItem->trigger();
    });
    Step({ModalDriver::Click("&OK")}, [] { MainForm->ExitItem->trigger(); });
}

// Runs once the event loop does; the application object is still being built here.
void ScheduleSession() { QTimer::singleShot(0, Session); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleSession)
