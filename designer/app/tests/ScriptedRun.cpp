// A user's session run inside the real program, from its own event loop: a new base class
// typed and left (which stores its list), a unit saved as BIG.PAS in the current directory,
// then Exit. The text of every message box answered goes to standard output, one line each;
// a window that does not come in time ends the program with code 3.
//
// With TORWICK_SESSION=few-descriptors the session is another: the soft descriptor limit the
// program runs with is printed first; then, in the save dialog, every descriptor left is taken
// before the name FEW.PAS is confirmed, and given back once the box that follows has come.

#include "ModalDriver.h"
#include "Sdimain.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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
    for (const vcl::testing::SeenBox& box : driver.Seen())
        if (!box.text.isEmpty()) std::printf("%s\n", qPrintable(box.text));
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
    Step(
        {ModalDriver::TypeFileName("BIG.PAS"), ModalDriver::Click("OK")},
        [] {
            QTest::keyClicks(MainForm->CName, "TBig");
            MainForm->SaveItem->trigger();
        });
    Step({ModalDriver::Click("&OK")}, [] { MainForm->ExitItem->trigger(); });
}

// Every free descriptor below the lowest one past those open when it is made, taken; Lower()
// then makes that the soft limit, so that what is opened later and closed again (the save
// dialog's own) leaves none that an open can have.
class DescriptorsTaken {
public:
    DescriptorsTaken()
    {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        // Those inherited at or above the soft limit are left alone, as any open leaves them.
        int highest = 2;
        for (int descriptor = 0; static_cast<rlim_t>(descriptor) < before_.rlim_cur; ++descriptor)
            if (::fcntl(descriptor, F_GETFD) != -1) highest = descriptor;
        limit_ = highest + 1;
        TakeBelowLimit();
    }
    void Lower()
    {
        // A thread that Qt starts (the dialog's file information) makes its event loop's
        // descriptor once it runs: lowered before that, GLib would abort the program.
        if (!QTest::qWaitFor(EveryThreadHasItsLoop, std::chrono::milliseconds(WindowDeadline).count()))
            Fail("a thread without its event loop");
        const rlimit lowered{static_cast<rlim_t>(limit_), before_.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) Fail("the limit cannot be lowered");
        TakeBelowLimit();
    }
    ~DescriptorsTaken()
    {
        for (const int descriptor : taken_) ::close(descriptor);
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

private:
    static int Entries(const char* folder, const char* linkedTo)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::error_code failed;
            const auto target = std::filesystem::read_symlink(entry.path(), failed);
            if (!linkedTo || (!failed && target.string() == linkedTo)) ++count;
        }
        return count;
    }
    // Each of Qt's threads waits in GLib's loop, which holds an eventfd of its own.
    static bool EveryThreadHasItsLoop()
    {
        return Entries("/proc/self/fd", "anon_inode:[eventfd]") >= Entries("/proc/self/task", nullptr);
    }

    void TakeBelowLimit()
    {
        for (;;) {
            const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (descriptor < 0 && errno != EMFILE) Fail(QString("open: ") + std::strerror(errno));
            if (descriptor >= 0 && descriptor < limit_) {
                taken_.push_back(descriptor);
                continue;
            }
            if (descriptor >= 0) ::close(descriptor);
            return;
        }
    }

    rlimit before_{};
    int limit_ = 0;
    std::vector<int> taken_;
};

void FewDescriptorsSession()
{
    const auto active = [] { return MainForm != nullptr && MainForm->isActiveWindow(); };
    if (!QTest::qWaitFor(active, std::chrono::milliseconds(WindowDeadline).count())) Fail("no active main window");
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    std::printf("descriptors %llu of %llu\n", static_cast<unsigned long long>(limit.rlim_cur),
        static_cast<unsigned long long>(limit.rlim_max));
    std::unique_ptr<DescriptorsTaken> taken;
    const auto confirmWithNoneLeft = [&taken](QWidget* dialog) {
        QLineEdit* edit = vcl::testing::FileNameBox(dialog);
        if (!edit) Fail("the save dialog has no name box");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "FEW.PAS");
        taken->Lower();
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const auto giveBack = [&taken](QWidget*) { taken.reset(); };
    Step(
        {confirmWithNoneLeft, ModalDriver::Then(giveBack, ModalDriver::Click("OK"))},
        [&taken] {
            QTest::keyClicks(MainForm->CName, "TFew");
            taken = std::make_unique<DescriptorsTaken>();
            MainForm->SaveItem->trigger();
        });
    Step({ModalDriver::Click("&OK")}, [] { MainForm->ExitItem->trigger(); });
}

// Runs once the event loop does; the application object is still being built here.
void ScheduleSession()
{
    const char* session = std::getenv("TORWICK_SESSION");
    const bool fewDescriptors = session && std::strcmp(session, "few-descriptors") == 0;
    QTimer::singleShot(0, fewDescriptors ? FewDescriptorsSession : Session);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(ScheduleSession)
