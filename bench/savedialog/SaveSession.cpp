// Memory over a long session: saves the same unit again and again through the real Save command
// and its dialog, and prints after every 50 saves the resident set and the heap in use, each
// also as its growth since save 50; then Exit. Run offscreen in an empty folder:
//   cd "$(mktemp -d)" && QT_QPA_PLATFORM=offscreen .../torwick_savedialog_memory [saves, 400 if not given]
// A box that does not come in time ends the program with code 3.

#include "ModalDriver.h"
#include "Sdimain.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

using vcl::testing::ModalDriver;

constexpr std::chrono::seconds WindowDeadline{30};
constexpr int DefaultSaves = 400;
constexpr int ReportEvery = 50;

[[noreturn]] void Fail(const char* reason)
{
    std::printf("session failed: %s\n", reason);
    std::fflush(stdout);
    std::_Exit(3);
}

struct Memory {
    long residentKiB = 0;
    long heapKiB = 0;
};

Memory Measure()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return {resident * (sysconf(_SC_PAGESIZE) / 1024), static_cast<long>(mallinfo2().uordblks / 1024)};
}

int SavesAsked()
{
    const QStringList arguments = QCoreApplication::arguments();
    const int saves = arguments.size() > 1 ? arguments[1].toInt() : DefaultSaves;
    return saves > 0 ? saves : DefaultSaves;
}

void Save(bool replaces)
{
    std::vector<ModalDriver::Answer> answers = {ModalDriver::TypeFileName("BLINK.PAS")};
    if (replaces) answers.push_back(ModalDriver::Click("&Yes"));
    ModalDriver driver(std::move(answers), static_cast<int>(std::chrono::milliseconds(WindowDeadline).count()));
    MainForm->SaveItem->trigger();
    if (!driver.AllAnswered()) Fail("a box did not come");
}

void Session()
{
    const auto active = [] { return MainForm != nullptr && MainForm->isActiveWindow(); };
    if (!QTest::qWaitFor(active, std::chrono::milliseconds(WindowDeadline).count())) Fail("no active main window");
    QTest::keyClicks(MainForm->CName, "TBlink");

    const int saves = SavesAsked();
    Memory first;
    std::printf("%6s %12s %10s %12s %10s\n", "saves", "resident KiB", "growth", "heap KiB", "growth");
    for (int save = 1; save <= saves; ++save) {
        Save(save > 1);
        // What the closed dialog left to the event loop is handled, as in a window left idle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (save % ReportEvery != 0 && save != saves) continue;
        const Memory now = Measure();
        if (save == ReportEvery) first = now;
        const bool since = save >= ReportEvery;
        std::printf("%6d %12ld %10ld %12ld %10ld\n", save, now.residentKiB,
            since ? now.residentKiB - first.residentKiB : 0, now.heapKiB, since ? now.heapKiB - first.heapKiB : 0);
        std::fflush(stdout);
    }
    ModalDriver driver({ModalDriver::Click("&OK")});
    MainForm->ExitItem->trigger();
}

// Runs once the event loop does; the application object is still being built here.
void ScheduleSession() { QTimer::singleShot(0, Session); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleSession)
