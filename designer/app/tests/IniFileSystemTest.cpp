// The pick lists over a hostile torwick.ini, through the real window: a lock
// another designer keeps, links, FIFOs, devices, a byte-order mark. What each
// leaves in the file is the profile layer's, tested there (vcl/ini/tests); here
// what the window shows: the lists, the box and its text, the window going on.

#include "Inicombo.h"
#include "LockHolder.h"
#include "PickListSteps.h"
#include "TestFiles.h"
#include "WindowFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using vcl::testing::ModalDriver;

namespace {

namespace fs = std::filesystem;
// Runs the real window over a torwick.ini that is locked, linked, no regular file or led by a
// byte-order mark, and compares both the lists shown and the bytes on disk. A test arranges the
// configuration folder first and then starts the designer, since the start reads the lists;
// leaving a box by Tab then stores what was typed in it. A store that fails shows a modal box, so
// a ModalDriver has to stand ready before the Tab key is sent.
constexpr auto Deadline = std::chrono::seconds(60);

using torwick::testing::WriteBytes;
using vcl::testing::LockHolder;

// Ends the test process should a start block for good, as it would in the
// open of a FIFO; a test that hangs reports nothing.
class Watchdog {
public:
    // SIGALRM ends a process by default, and the alarm still goes off while the thread is stuck in
    // a system call, where no check of the test could run. A process has a single alarm, so two of
    // these must not overlap.
    Watchdog() { ::alarm(static_cast<unsigned>(Deadline.count())); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

class IniFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root / "elsewhere"); }
    void TearDown() override { designer_.Stop(); }

    void Start()
    {
        const Watchdog watchdog;
        designer_.Start();
    }
    void Stop() { designer_.Stop(); }

    fs::path Name() const { return root / "config" / "torwick.ini"; }
    fs::path Target() const { return root / "elsewhere" / "real.ini"; }

    const torwick::testing::ScratchConfiguration scratch;
    const fs::path root = scratch.Root();

private:
    RunningDesigner designer_;
};

}  // namespace

TEST_F(IniFileSystemTest, ALockThatStaysEndsTheStoreWithTheErrorAndTheWindowGoesOn)
{
    const std::string file = "[Lists]\nclasses=TComponent|TMine|\n";
    WriteBytes(Name(), file);
    ASSERT_NO_FATAL_FAILURE(Start());
    LockHolder holder(Name(), Deadline);
    ASSERT_TRUE(holder.Held());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TLocked"));
    {
        ModalDriver driver({ModalDriver::Click("OK")});
        ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].caption, "Kelvane");
        EXPECT_EQ(driver.Seen()[0].text, "Unable to write to torwick.ini.");
    }
    // What a failed write leaves: the entry unstored, no reload, no selection.
    EXPECT_EQ(Listed(MainForm->CBase), Entries({"TComponent", "TMine", "TLocked"}));
    EXPECT_EQ(MainForm->CBase->ItemIndex(), -1);
    EXPECT_EQ(MainForm->CBase->Text(), "TLocked");

    // Keys typed now reach the focused box through the window system.
    ASSERT_TRUE(MainForm->CGroup->hasFocus());
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_End);
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_X);
    EXPECT_TRUE(QTest::qWaitFor([] { return MainForm->CGroup->Text() == "Samplesx"; }, 5000))
        << MainForm->CGroup->Text().Str();

    // Once the lock is gone the next store goes through.
    holder.Release();
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CGroup));
    const std::string stored = torwick::testing::FileBytes(Name());
    EXPECT_TRUE(stored.starts_with(file)) << stored;
    EXPECT_TRUE(stored.ends_with("|Samplesx|\n")) << stored;
}

TEST_F(IniFileSystemTest, WhatIsNoRegularFileStartsWithTheBuiltInListsAndIsNotWritten)
{
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool tryStore;  // never a store through a link into /dev, whatever happens
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(Name().c_str(), 0644), 0); }, true},
        {"directory", [&] { fs::create_directory(Name()); }, true},
        {"link to a FIFO",
            [&] {
                ASSERT_EQ(::mkfifo(Target().c_str(), 0644), 0);
                fs::create_symlink(Target(), Name());
            },
            true},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", Name()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        std::error_code ignored;
        fs::remove_all(Name(), ignored);
        fs::remove_all(Target(), ignored);
        ASSERT_NO_FATAL_FAILURE(c.arrange());

        // The guard of the designer's run fails the test on any message box.
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(Listed(MainForm->CBase), BaseClasses);
        if (c.tryStore) {
            ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TMyBase"));
            ModalDriver driver({ModalDriver::Click("OK")});
            ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
            ASSERT_EQ(driver.Seen().size(), 1u);
            EXPECT_EQ(driver.Seen()[0].text, "Unable to write to torwick.ini.");
        }
    }
}

TEST_F(IniFileSystemTest, AListBehindALinkIsShownAndStoredWithoutABox)
{
    const struct {
        const char* what;
        std::string before;  // of the link's target; "" for none yet
        Entries listed;
    } cases[] = {
        {"link to a file elsewhere", "[Lists]\nclasses=TComponent|\n", {"TComponent"}},
        {"link that leads nowhere yet", "", BaseClasses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        std::error_code ignored;
        fs::remove(Name(), ignored);
        fs::remove(Target(), ignored);
        if (!c.before.empty()) WriteBytes(Target(), c.before);
        fs::create_symlink("../elsewhere/real.ini", Name());

        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(Listed(MainForm->CBase), c.listed);
        ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TMyBase"));
        // The guard of the designer's run fails the test on any message box.
        ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
        EXPECT_EQ(MainForm->CBase->Text(), "TMyBase");
        Entries stored = c.listed;
        stored.push_back("TMyBase");
        EXPECT_EQ(Listed(MainForm->CBase), stored);
        // What was stored, as the next start reads it (that the link stays is the INI layer's to keep, and its tests').
        Stop();
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(Listed(MainForm->CBase), stored);
    }
}

TEST_F(IniFileSystemTest, AByteOrderMarkIsNoPartOfTheFirstLine)
{
    WriteBytes(Name(), "\xEF\xBB\xBF[Lists]\r\nGroups=Standard|Mine|\r\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Listed(MainForm->CGroup), Entries({"Standard", "Mine"}));
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CGroup, "Extra"));
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CGroup));
    EXPECT_EQ(Listed(MainForm->CGroup), Entries({"Standard", "Mine", "Extra"}));
}
