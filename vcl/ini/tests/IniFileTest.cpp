// TIniFile over real files in a temporary configuration directory.

#include "IniFile.h"

#include "Exceptions.h"
#include "FolderEntries.h"
#include "LockHolder.h"
#include "PrivateProfile.h"
#include "ProfileLocation.h"
#include "ScratchConfiguration.h"
#include "StartedProgram.h"
#include "TestFiles.h"
#include "TestIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using torwick::testing::ChildReport;
using torwick::testing::FileBytes;
using torwick::testing::Identity;
using torwick::testing::Nobody;
using torwick::testing::OpenDescriptorCount;
using torwick::testing::ReportFromChildCountingDescriptors;
using torwick::testing::RunningAsRoot;
using torwick::testing::WriteBytes;
using vcl::TIniFile;
using vcl::testing::EntriesOf;

// The name holds no slash, so it is looked up in the configuration directory, which SetUp points
// at a scratch one. Several expected texts, such as the error messages and the link that leads to
// itself, spell out torwick.ini and must change together with it.
const std::string iniName = "torwick.ini";

// Follows links and gives 0 when the path cannot be examined. The mask 07777 keeps the set-user,
// set-group and sticky bits next to the nine access bits and drops the file type.
unsigned PermissionsOf(const fs::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

// A scratch home and configuration directory, with the environment pointed at them.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(home);
        scratch.Set("HOME", home.string());
        savedUmask = ::umask(022);
    }

    void TearDown() override { ::umask(savedUmask); }

    // Always below the fixture's own config directory. A test that points XDG_CONFIG_HOME
    // somewhere else has to build its own path to the file.
    fs::path IniPath() const { return config / iniName; }

    torwick::testing::ScratchConfiguration scratch;
    const fs::path root = scratch.Root();
    const fs::path home = root / "home";
    const fs::path config = scratch.Config();
    mode_t savedUmask = 022;
};

TEST_F(IniFileTest, BareNamesLiveInTheConfigurationDirectory)
{
    struct Case {
        const char* what;
        std::optional<std::string> xdgConfigHome;  // nullopt: unset
        std::string fileName;
        std::string path;
    };
    const std::string homeConfig = (home / ".config").string();
    const Case cases[] = {
        {"absolute XDG_CONFIG_HOME", config.string(), "torwick.ini", config.string() + "/torwick.ini"},
        {"XDG_CONFIG_HOME unset", std::nullopt, "torwick.ini", homeConfig + "/torwick.ini"},
        {"XDG_CONFIG_HOME empty", "", "torwick.ini", homeConfig + "/torwick.ini"},
        {"XDG_CONFIG_HOME relative", "relative/config", "torwick.ini", homeConfig + "/torwick.ini"},
        {"relative directory part", config.string(), "sub/torwick.ini", "sub/torwick.ini"},
        {"current directory", config.string(), "./torwick.ini", "./torwick.ini"},
        {"absolute name", config.string(), "/etc/x.ini", "/etc/x.ini"},
    };
    for (const Case& c : cases) {
        scratch.Set("XDG_CONFIG_HOME", c.xdgConfigHome);
        EXPECT_EQ(vcl::ProfilePath(c.fileName), c.path) << c.what;
    }
    // Without a HOME the password database tells where the user's home is.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    ::unsetenv("XDG_CONFIG_HOME");
    for (const std::optional<std::string>& homeValue : {std::optional<std::string>(), std::optional<std::string>("")}) {
        scratch.Set("HOME", homeValue);
        EXPECT_EQ(vcl::ProfilePath("torwick.ini"), std::string(user->pw_dir) + "/.config/torwick.ini")
            << (homeValue ? "HOME empty" : "HOME unset");
    }
}

// Values go in and out byte for byte: outer blanks, quotes and a backslash followed by n are
// neither trimmed nor translated. One object serves all rows, and each write replaces the value of
// the row before, so the file never holds more than one key line.
TEST_F(IniFileTest, WhatIsWrittenIsReadBack)
{
    struct Case {
        const char* what;
        std::string value;
    };
    // The last row has 254 + 1 = 255 bytes, the longest value that ReadString gives back uncut.
    const Case cases[] = {
        {"pick list", "TComponent|TControl|TMyBase|"},
        {"blanks at both ends", "  A | B\t"},
        {"quotes and backslashes", "\"A\"|'B'|C\\n|"},
        {"empty", ""},
        {"255 bytes", std::string(254, 'x') + "|"},
    };
    TIniFile ini(iniName);
    for (const Case& c : cases) {
        ini.WriteString("Lists", "classes", c.value);
        EXPECT_EQ(ini.ReadString("Lists", "classes", "default"), c.value) << c.what;
        EXPECT_EQ(FileBytes(IniPath()), "[Lists]\nclasses=" + c.value + "\n") << c.what;
    }
}

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreAsciiCase)
{
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    EXPECT_EQ(ini.ReadString("LISTS", "CLASSES", ""), "A|");
    EXPECT_EQ(ini.ReadString("lists", "Classes", ""), "A|");
    // The write with other capitals has to find the existing section and key. The file then keeps
    // the spelling of its first write, and only the value changes from A| to B|.
    ini.WriteString("lISTS", "ClAsSeS", "B|");
    EXPECT_EQ(FileBytes(IniPath()), "[Lists]\nclasses=B|\n");
}

TEST_F(IniFileTest, WhatIsMissingReadsAsTheDefault)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // A directory under the file's name stands for the unreadable file, because it fails for the
    // superuser as well, whom permission bits would not stop.
    const Case cases[] = {
        {"no file", [] {}},
        {"no configuration directory", [this] { fs::remove(config); }},
        {"no section", [this] { WriteBytes(IniPath(), "[Other]\nclasses=x\n"); }},
        {"no key", [this] { WriteBytes(IniPath(), "[Lists]\nGroups=x\n"); }},
        {"file cannot be read", [this] { fs::create_directory(IniPath()); }},
    };
    for (const Case& c : cases) {
        // The rows leave the directory in different states, one of them removed altogether, so
        // each row starts from a new empty one.
        fs::remove_all(config);
        fs::create_directory(config);
        c.arrange();
        // The pictures are taken after arrange and before the first read. In the row without a
        // configuration directory, the listing of root shows whether a read has created it.
        const std::set<std::string> rootBefore = EntriesOf(root);
        const std::set<std::string> configBefore = EntriesOf(config);
        TIniFile ini(iniName);
        EXPECT_EQ(ini.ReadString("Lists", "classes", ""), "") << c.what;
        EXPECT_EQ(ini.ReadString("Lists", "classes", "fallback"), "fallback") << c.what;
        EXPECT_EQ(EntriesOf(root), rootBefore) << c.what << ": a read creates nothing";
        EXPECT_EQ(EntriesOf(config), configBefore) << c.what << ": a read creates nothing";
    }
}

// The stored value has 255 + 3 = 258 bytes, and the final bcd must be missing from the result. The
// second read asks for a key that is not there: the default is cut at the same length as a stored
// value.
TEST_F(IniFileTest, ReadingCutsTheValueAt255Bytes)
{
    const std::string longValue = std::string(255, 'a') + "bcd";
    WriteBytes(IniPath(), "[Lists]\nclasses=" + longValue + "\n");
    TIniFile ini(iniName);
    EXPECT_EQ(ini.ReadString("Lists", "classes", ""), std::string(255, 'a'));
    EXPECT_EQ(ini.ReadString("Lists", "Types", longValue), std::string(255, 'a'));
}

// The starting text mixes what a hand-edited file may contain: CRLF line ends, a line before any
// section, blanks and a comment around a section name, a repeated section and a last line without
// an end. After a write, the expected text differs from it in a single line.
TEST_F(IniFileTest, WritingKeepsEveryOtherByte)
{
    const std::string before = "; settings\r\n"
                               "stray=before any section\r\n"
                               "\r\n"
                               "[Window]\r\n"
                               "  Left = 10 \r\n"
                               "[ lists ]  ; ours\r\n"
                               "Types=Boolean|\r\n"
                               "classes=TComponent|\r\n"
                               "; kept\r\n"
                               "Groups=Standard|\r\n"
                               "\r\n"
                               "[Lists]\r\n"
                               "classes=second section, unseen\r\n"
                               "[Other]\r\n"
                               "key=no final line end";
    struct Case {
        const char* what;
        std::string key;
        std::string value;
        std::string after;
    };
    // Both rows act on the first section that matches Lists, here written with blanks and in lower
    // case; the later one stays as it is. An added key goes behind the section's last line with
    // text, Groups, and ahead of the blank line, and it takes the CRLF line end of its
    // surroundings.
    const Case cases[] = {
        {"replace", "classes", "TComponent|TMyBase|",
            "; settings\r\n"
            "stray=before any section\r\n"
            "\r\n"
            "[Window]\r\n"
            "  Left = 10 \r\n"
            "[ lists ]  ; ours\r\n"
            "Types=Boolean|\r\n"
            "classes=TComponent|TMyBase|\r\n"
            "; kept\r\n"
            "Groups=Standard|\r\n"
            "\r\n"
            "[Lists]\r\n"
            "classes=second section, unseen\r\n"
            "[Other]\r\n"
            "key=no final line end"},
        {"add", "Extra", "x|",
            "; settings\r\n"
            "stray=before any section\r\n"
            "\r\n"
            "[Window]\r\n"
            "  Left = 10 \r\n"
            "[ lists ]  ; ours\r\n"
            "Types=Boolean|\r\n"
            "classes=TComponent|\r\n"
            "; kept\r\n"
            "Groups=Standard|\r\n"
            "Extra=x|\r\n"
            "\r\n"
            "[Lists]\r\n"
            "classes=second section, unseen\r\n"
            "[Other]\r\n"
            "key=no final line end"},
    };
    for (const Case& c : cases) {
        WriteBytes(IniPath(), before);
        TIniFile(iniName).WriteString("Lists", c.key, c.value);
        EXPECT_EQ(FileBytes(IniPath()), c.after) << c.what;
    }
}

// Three writes add keys in the order they come, then two replace values in place: Groups stays
// second and classes first. An empty value does not remove the key but leaves the line with
// nothing after the equals sign.
TEST_F(IniFileTest, ReplacingKeepsTheOrderOfKeys)
{
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "1|");
    ini.WriteString("Lists", "Groups", "2|");
    ini.WriteString("Lists", "Types", "3|");
    ini.WriteString("Lists", "Groups", "two|");
    ini.WriteString("Lists", "classes", "");
    EXPECT_EQ(FileBytes(IniPath()), "[Lists]\nclasses=\nGroups=two|\nTypes=3|\n");
    EXPECT_EQ(EntriesOf(config), std::set<std::string>{iniName}) << "no copy left behind";
}

TEST_F(IniFileTest, FilePermissionsAreKeptAndNewOnesFollowTheUmask)
{
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    // 0666 less the umask 022 gives 0644. The later write must take its mode from the old file
    // instead, or 0640 would turn back into 0644.
    EXPECT_EQ(PermissionsOf(IniPath()), 0644u);
    fs::permissions(IniPath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ini.WriteString("Lists", "classes", "B|");
    EXPECT_EQ(PermissionsOf(IniPath()), 0640u);
    // The set-user, set-group and sticky bits are kept with the others.
    for (const unsigned mode : {02640u, 04600u, 01604u}) {
        // The mode is set anew for each value, so a bit lost in one round cannot hide in the next.
        // Linux drops the set-user bit when an ordinary process writes into a file or changes its
        // owner, so a rewritten file has it only if the mode is applied after those steps.
        ASSERT_EQ(::chmod(IniPath().c_str(), mode), 0);
        ini.WriteString("Lists", "classes", "C|");
        EXPECT_EQ(PermissionsOf(IniPath()), mode) << std::oct << mode;
    }
}

// The superuser's copy starts as its own in owner and group: the old file's group comes back
// also where its owner is the superuser.
TEST_F(IniFileTest, TheSuperusersWriteKeepsTheGroupOfItsOwnFile)
{
    // Only the superuser can give the file to a group it does not belong to, so for others the
    // test ends here and counts as passed.
    if (!RunningAsRoot()) {
        std::cout << "not run without the superuser\n";
        return;
    }
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    const gid_t group = Nobody().gid;
    // The owner stays 0 and only the group changes. A write that restored ownership just when the
    // owner differs would miss this.
    ASSERT_EQ(::chown(IniPath().c_str(), 0, group), 0);
    ini.WriteString("Lists", "classes", "B|");
    struct stat status {};
    ASSERT_EQ(::stat(IniPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(FileBytes(IniPath()), "[Lists]\nclasses=B|\n");
}

// Two levels are missing, fresh and config below it. Both have to be created with 0700; the usual
// 0777 under the umask 022 would give 0755.
TEST_F(IniFileTest, AMissingConfigurationDirectoryIsCreatedPrivate)
{
    const fs::path nested = root / "fresh" / "config";
    ::setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
    TIniFile(iniName).WriteString("Lists", "classes", "A|");
    EXPECT_EQ(PermissionsOf(root / "fresh"), 0700u);
    EXPECT_EQ(PermissionsOf(nested), 0700u);
    EXPECT_EQ(FileBytes(nested / iniName), "[Lists]\nclasses=A|\n");
}

// Each row provokes a failure at another point: creating the directory, reaching it, opening the
// file, or checking the text to be written. The same conditions hold for all: an EIniFileError,
// the same directory entries, the same bytes and no descriptor left open.
TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesEverythingAsItWas)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string fileName;
        std::string value;
        // The defaults let a row stop after the value; only the rows about section and key names
        // give more.
        std::string section = "Lists";
        std::string key = "classes";
    };
    // A line break in a value would start a line of its own: A| followed by [Lists] would add a
    // second section header. The same goes for section and key names, where a lone carriage return
    // is refused too, and the old value has to survive.
    const Case cases[] = {
        {"configuration directory is a regular file",
            [this] {
                fs::remove(config);
                WriteBytes(config, "not a directory");
            },
            iniName, "A|"},
        {"configuration directory below a regular file",
            [this] {
                WriteBytes(root / "plain", "not a directory");
                ::setenv("XDG_CONFIG_HOME", (root / "plain" / "config").c_str(), 1);
            },
            iniName, "A|"},
        {"file is a directory", [this] { fs::create_directory(IniPath()); }, iniName, "A|"},
        {"value holding a line break", [this] { WriteBytes(IniPath(), "[Lists]\nclasses=old|\n"); }, iniName,
            "A|\n[Lists]"},
        {"section holding a line break", [this] { WriteBytes(IniPath(), "[Lists]\nclasses=old|\n"); }, iniName, "A|",
            "Li\nsts"},
        {"key holding a carriage return", [this] { WriteBytes(IniPath(), "[Lists]\nclasses=old|\n"); }, iniName, "A|",
            "Lists", "cla\rsses"},
        {"directory part that does not exist", [] {}, (root / "missing" / iniName).string(), "A|"},
    };
    for (const Case& c : cases) {
        // Removes what the row before left behind, such as the file plain or a regular file in
        // place of config. The environment is set again as well, because one row points it
        // elsewhere.
        fs::remove_all(root);
        fs::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        c.arrange();
        const std::set<std::string> rootBefore = EntriesOf(root);
        const std::set<std::string> configBefore = EntriesOf(config);
        const std::string bytesBefore = FileBytes(IniPath());
        const std::size_t descriptorsBefore = OpenDescriptorCount();

        TIniFile ini(c.fileName);
        try {
            ini.WriteString(c.section, c.key, c.value);
            // ADD_FAILURE records the failure and goes on, so the checks of the directory and the
            // bytes below still run.
            ADD_FAILURE() << c.what << ": no error raised";
        } catch (const vcl::EIniFileError& error) {
            // The message carries the name as it was given to the constructor, not the resolved
            // path. Only the last row, which passes a full path, therefore shows one.
            EXPECT_EQ(error.Message(), "Unable to write to " + c.fileName) << c.what;
        }
        EXPECT_EQ(EntriesOf(root), rootBefore) << c.what;
        EXPECT_EQ(EntriesOf(config), configBefore) << c.what;
        EXPECT_EQ(FileBytes(IniPath()), bytesBefore) << c.what;
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore) << c.what;
    }
}

TEST_F(IniFileTest, AFullDiskLeavesTheOldFileAsItWas)
{
    struct Case {
        const char* what;
        std::optional<std::string> before;  // nullopt: no file
    };
    const Case cases[] = {
        {"existing file", "[Lists]\nclasses=" + std::string(4000, 'x') + "|\n"},
        {"no file yet", std::nullopt},
    };
    for (const Case& c : cases) {
        fs::remove(IniPath());
        if (c.before) WriteBytes(IniPath(), *c.before);
        const std::set<std::string> entriesBefore = EntriesOf(config);
        // The child may write no file longer than 8 bytes: no new copy can be finished.
        const std::optional<ChildReport> verdict = ReportFromChildCountingDescriptors(
            [] {
                std::string told = "no error";
                try {
                    TIniFile(iniName).WriteString("Lists", "Types", "A|");
                } catch (const vcl::EIniFileError& error) {
                    told = error.Message();
                }
                return told;
            },
            std::chrono::seconds(60),
            [] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 8;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        ASSERT_TRUE(verdict) << c.what << ": the write did not end";
        EXPECT_EQ(verdict->told, "Unable to write to torwick.ini") << c.what;
        EXPECT_FALSE(verdict->descriptorLeft) << c.what << ": a descriptor left open";
        EXPECT_EQ(FileBytes(IniPath()), c.before.value_or("")) << c.what;
        EXPECT_EQ(EntriesOf(config), entriesBefore) << c.what;
    }
}

TEST_F(IniFileTest, TwoWritersAtOnceKeepEachOthersKeys)
{
    constexpr int keysPerWriter = 100;
    const char writers[] = {'A', 'B'};
    int startSignal[2];
    ASSERT_EQ(::pipe(startSignal), 0);
    std::vector<std::unique_ptr<torwick::testing::ChildAtWork>> children;
    for (const char writer : writers) {
        children.push_back(std::make_unique<torwick::testing::ChildAtWork>([&, writer] {
            ::close(startSignal[1]);
            char go;
            // Both start when the pipe closes, so their writes overlap.
            (void)!::read(startSignal[0], &go, 1);
            try {
                TIniFile ini(iniName);
                for (int n = 0; n < keysPerWriter; ++n)
                    ini.WriteString("Lists", std::string(1, writer) + std::to_string(n), std::to_string(n) + "|");
            } catch (...) {
                return std::string("failed");
            }
            return std::string();
        }));
    }
    ::close(startSignal[0]);
    ::close(startSignal[1]);
    for (const auto& child : children) EXPECT_EQ(child->Report(std::chrono::seconds(60)), "");

    TIniFile ini(iniName);
    int missing = 0;
    for (const char writer : writers) {
        for (int n = 0; n < keysPerWriter; ++n)
            if (ini.ReadString("Lists", std::string(1, writer) + std::to_string(n), "") != std::to_string(n) + "|")
                ++missing;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(EntriesOf(config), std::set<std::string>{iniName});
}

// Covers the paths that succeed: creating the file, replacing it, reading a stored key and reading
// a missing one. The last count is taken while the object still lives, so the object may not keep
// a descriptor between calls either.
TEST_F(IniFileTest, SuccessfulCallsLeaveNoDescriptorOpen)
{
    const std::size_t before = OpenDescriptorCount();
    TIniFile ini(iniName);
    ini.WriteString("Lists", "classes", "A|");
    ini.WriteString("Lists", "classes", "B|");
    EXPECT_EQ(ini.ReadString("Lists", "classes", ""), "B|");
    EXPECT_EQ(ini.ReadString("Lists", "Types", ""), "");
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// At its first creation the file comes under its name whole: bound to the name once, and never
// written, cut or filled there, so that a reader finds no file or all of its first text.
TEST_F(IniFileTest, ANewFileAppearsWhole)
{
    // IN_NONBLOCK lets the reading loop below end with an error once the queue is empty instead of
    // waiting for more events.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch must be in place before the write, as inotify reports nothing that happened
    // earlier. Creation and moves tell when a name appears; modification and closing after writing
    // tell when content changes under a name.
    ASSERT_GE(::inotify_add_watch(watch, config.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE), 0);
    TIniFile(iniName).WriteString("Lists", "classes", "A|");
    int bound = 0;
    int written = 0;
    // The bytes are read as inotify_event records, so the buffer needs that type's alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Records vary in length: a fixed head followed by len bytes for the name with its
            // padding. Stepping by the head alone would land inside the name.
            at += sizeof(inotify_event) + event->len;
            // Events without a name concern the directory itself. Those under other names belong
            // to the copy being prepared, which may be created and written freely until it gets
            // the final name.
            if (event->len == 0 || iniName != event->name) continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) ++bound;
            if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE)) ++written;
        }
    }
    ::close(watch);
    // Creating the name empty and then replacing it would count as 2, and filling a file under its
    // final name would show up in the other counter.
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(FileBytes(IniPath()), "[Lists]\nclasses=A|\n");
    EXPECT_EQ(EntriesOf(config), std::set<std::string>{iniName}) << "no copy left behind";
}

// Opening a FIFO wakes a writer that waits at its other end, and opening a device may act on it:
// a read or a write that meets anything but a regular file opens nothing under the name.
TEST_F(IniFileTest, NothingButARegularFileIsOpened)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"FIFO", [this] { ASSERT_EQ(::mkfifo(IniPath().c_str(), 0644), 0); }},
        {"directory", [this] { fs::create_directory(IniPath()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config);
        fs::create_directory(config);
        // An ASSERT inside the lambda leaves only the lambda. This wrapper ends the test too, so
        // no row runs without its FIFO.
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // Set after arrange, so that only opens by the read and the write below are recorded.
        ASSERT_GE(::inotify_add_watch(watch, config.c_str(), IN_OPEN), 0);
        TIniFile ini(iniName);
        EXPECT_EQ(ini.ReadString("Lists", "classes", "default"), "default");
        EXPECT_THROW(ini.WriteString("Lists", "classes", "A|"), vcl::EIniFileError);
        std::set<std::string> opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                // Opening the directory itself is allowed and comes without a name. Any named
                // entry counts, so the write has to refuse before it even opens a copy of its own
                // next to the FIFO or directory.
                if (event->len != 0) opened.insert(event->name);
            }
        }
        ::close(watch);
        EXPECT_EQ(opened, std::set<std::string>{});
    }
}

// ---- A hostile file system: read-only files, links, FIFOs, devices, huge files, locks -----------

const std::string OldFile = "[Lists]\nclasses=Old|\n";
// What OldFile becomes when ReadAndWriteAs stores TMyBase| under classes. It is 4 bytes longer
// than the old text.
const std::string NewFile = "[Lists]\nclasses=TMyBase|\n";
const std::string WriteFailed = "Unable to write to torwick.ini";
// A generous limit for whole steps, and also the longest time a LockHolder keeps its lock. The
// lock test allows a write half of it, so the lock is still held when that limit runs out.
constexpr auto Deadline = std::chrono::seconds(60);

// What a read and a write through TIniFile gave.
struct Outcome {
    bool finished = false;  // false: did not end before the deadline
    std::string read;
    std::string message;  // of the write's error; "" when it succeeded
};

// Reads then writes in a child process running as the given identity, so that an ordinary user's
// access rules apply, and so that a call that never returns fails the test instead of hanging it.
Outcome ReadAndWriteAs(std::optional<Identity> identity)
{
    const std::optional<std::string> report = torwick::testing::ReportFromChild(
        [&] {
            // The identity has to change before the first file access. If it cannot, the child
            // stops instead of running the row with the wrong rights.
            if (identity && !torwick::testing::BecomeForGood(*identity)) ::_exit(1);
            std::string told;
            try {
                TIniFile ini(iniName);
                // The report is the value read, a line break and then the write's error message. A
                // value read from one line of the file cannot contain a line break, so the first
                // one in the report is the divider.
                told = ini.ReadString("Lists", "classes", "") + '\n';
                // The inner try keeps the value already read when the write fails; with the outer
                // one alone it would be lost.
                try {
                    ini.WriteString("Lists", "classes", "TMyBase|");
                } catch (const vcl::EIniFileError& error) {
                    told += error.Message();
                }
            } catch (...) {
                // Starts with the divider, so it is taken apart as an empty value and a message
                // that matches neither success nor the expected error.
                told = "\nunexpected exception";
            }
            return told;
        },
        Deadline);
    Outcome outcome;
    // A report of Old|, a line break and nothing more gives the value Old| and an empty message,
    // meaning the write succeeded. No report, or one without a divider, leaves finished false.
    const std::size_t lineEnd = report ? report->find('\n') : std::string::npos;
    outcome.finished = lineEnd != std::string::npos;
    if (outcome.finished) {
        outcome.read = report->substr(0, lineEnd);
        outcome.message = report->substr(lineEnd + 1);
    }
    return outcome;
}

// The order has to match the names array in NameOf, which is indexed by the enumerator's value.
enum class Kind { Missing, Regular, Link, Fifo, CharacterDevice, Directory, Other };

const char* NameOf(Kind kind)
{
    constexpr const char* names[] = {"missing", "regular file", "link", "FIFO", "device", "directory", "other"};
    return names[static_cast<int>(kind)];
}

// What stands under a name, not following a link there.
struct FileState {
    Kind kind = Kind::Missing;
    std::string bytes;  // a regular file's first 2 MiB, a link's target
    std::uintmax_t size = 0;
    unsigned mode = 0;
    uid_t owner = 0;
    ino_t inode = 0;
};

// Uses lstat, so a link is described itself and not what it leads to. If nothing can be examined
// under the path, the default state comes back, with kind Missing and inode 0.
FileState StateOf(const fs::path& path)
{
    FileState state;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return state;
    state.size = static_cast<std::uintmax_t>(status.st_size);
    state.mode = status.st_mode & 07777;
    state.owner = status.st_uid;
    state.inode = status.st_ino;
    if (S_ISREG(status.st_mode)) {
        state.kind = Kind::Regular;
        // Only a regular file is opened for its bytes: opening a FIFO to read would wait for a
        // writer, and a device may have no end.
        std::ifstream in(path, std::ios::binary);
        // The limit keeps the 8 GiB row from being loaded whole. The field size still holds the
        // full length, so a cut beyond the limit can be noticed.
        state.bytes.resize(std::min<std::uintmax_t>(state.size, 2 * vcl::ProfileFileLimit));
        in.read(state.bytes.data(), static_cast<std::streamsize>(state.bytes.size()));
    } else if (S_ISLNK(status.st_mode)) {
        state.kind = Kind::Link;
        state.bytes = fs::read_symlink(path).string();
    } else if (S_ISFIFO(status.st_mode)) {
        state.kind = Kind::Fifo;
    } else if (S_ISCHR(status.st_mode)) {
        state.kind = Kind::CharacterDevice;
    } else if (S_ISDIR(status.st_mode)) {
        state.kind = Kind::Directory;
    } else {
        state.kind = Kind::Other;
    }
    return state;
}

// The text padded with comment lines to exactly size bytes.
std::string Padded(std::string text, std::size_t size)
{
    while (text.size() < size) {
        // Each round adds a comment line of up to 64 bytes: a semicolon, dashes and the line
        // break. With 130 bytes to fill, the lines have 64, 64 and 2 bytes. A rest of 1 has room
        // for the line break only, and line - 2 would wrap around there.
        const std::size_t line = std::min<std::size_t>(size - text.size(), 64);
        text += line == 1 ? std::string("\n") : ";" + std::string(line - 2, '-') + "\n";
    }
    return text;
}

// Whose a file is: the user a row runs as, or the other one (the superuser for an ordinary user,
// nobody for the superuser).
enum class Who { Runner, Other };
// Tells whether the same file still stands there or a new one has taken its place. A file that did
// not exist before counts as Replaced, since its inode was 0.
enum class Inode { Kept, Replaced };

// What StateOf should find after the write. For Missing only the kind is compared, and for a link
// the mode is left out.
struct Expected {
    Kind kind;
    std::string bytes;
    unsigned mode;
    Who owner;
    Inode inode;
};

// Adds a second directory for link targets and helpers that make files, links and owners. The
// helpers rely on runner and other, so a test has to set both before it calls them; the tests that
// do not care about owners use WriteBytes instead.
class HostileFileTest : public IniFileTest {
protected:
    fs::path Name() const { return IniPath(); }
    fs::path Elsewhere() const { return root / "elsewhere"; }
    fs::path Target() const { return Elsewhere() / "real.ini"; }

    uid_t UidOf(Who who) const { return who == Who::Runner ? runner.uid : other.uid; }

    // The order matters: the bytes go in before the mode, since an ordinary user could not open a
    // file of mode 0444 for writing. The chmod also makes the mode exact, where the umask would
    // turn 0666 into 0644.
    void MakeFile(const fs::path& path, std::string_view bytes, unsigned mode, Who owner) const
    {
        WriteBytes(path, bytes);
        ::chmod(path.c_str(), mode);
        Give(path, owner);
    }
    // The target is stored as given, and a relative one counts from the link's own directory:
    // ../elsewhere/real.ini in config leads to Target().
    void MakeLink(const fs::path& path, const fs::path& target) const
    {
        fs::create_symlink(target, path);
        Give(path, Who::Runner);
    }
    // Does nothing without the superuser, as files then already belong to the user running the
    // tests, who is also the runner. lchown changes the link itself where the path is one, not the
    // file behind it.
    void Give(const fs::path& path, Who owner) const
    {
        const Identity whose = owner == Who::Runner ? runner : other;
        if (RunningAsRoot()) {
            // In braces: the expectation is an if of its own.
            ASSERT_EQ(::lchown(path.c_str(), whose.uid, whose.gid), 0) << path;
        }
    }

    Identity runner;
    Identity other;
};

TEST_F(HostileFileTest, TheUsersFileIsNeverDestroyed)
{
    enum class RunAs { OrdinaryUser, Superuser };
    struct Case {
        const char* what;
        RunAs runAs;
        std::function<void()> arrange;
        std::string read;  // the stored value read before the write
        bool written;
        Expected name;
        std::optional<Expected> target;  // of the link, where the name is one
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string exactlyAtTheBound = Padded(OldFile, vcl::ProfileFileLimit);
    const std::string pastTheBound = Padded("; long\n", vcl::ProfileFileLimit) + OldFile;
    const Expected linkKept{Kind::Link, "../elsewhere/real.ini", 0777, Who::Runner, Inode::Kept};
    // The name, then elsewhere/link1 and on, the last one leading to real.ini: links links in a row.
    const auto makeChain = [&](int links, bool toAFile = true) {
        if (toAFile) MakeFile(Target(), OldFile, 0644, Who::Runner);
        for (int n = 1; n < links; ++n)
            MakeLink(Elsewhere() / ("link" + std::to_string(n)),
                n + 1 < links ? "link" + std::to_string(n + 1) : "real.ini");
        MakeLink(Name(), "../elsewhere/link1");
    };
    const Expected chainKept{Kind::Link, "../elsewhere/link1", 0777, Who::Runner, Inode::Kept};
    const Case cases[] = {
        {"writable file", RunAs::OrdinaryUser, [&] { MakeFile(Name(), OldFile, 0644, Who::Runner); }, "Old|", true,
            {Kind::Regular, NewFile, 0644, Who::Runner, Inode::Replaced}, {}},
        {"read-only file", RunAs::OrdinaryUser, [&] { MakeFile(Name(), OldFile, 0444, Who::Runner); }, "Old|", false,
            {Kind::Regular, OldFile, 0444, Who::Runner, Inode::Kept}, {}},
        {"another user's file", RunAs::OrdinaryUser, [&] { MakeFile(Name(), OldFile, 0644, Who::Other); }, "Old|",
            false, {Kind::Regular, OldFile, 0644, Who::Other, Inode::Kept}, {}},
        // A copy could not carry the other user's name.
        {"another user's file that all may write", RunAs::OrdinaryUser,
            [&] { MakeFile(Name(), OldFile, 0666, Who::Other); }, "Old|", false,
            {Kind::Regular, OldFile, 0666, Who::Other, Inode::Kept}, {}},
        {"writable file in a read-only directory", RunAs::OrdinaryUser,
            [&] {
                MakeFile(Name(), OldFile, 0644, Who::Runner);
                fs::permissions(config, fs::perms::owner_read | fs::perms::owner_exec);
            },
            "Old|", false, {Kind::Regular, OldFile, 0644, Who::Runner, Inode::Kept}, {}},
        {"read-only file, superuser", RunAs::Superuser, [&] { MakeFile(Name(), OldFile, 0444, Who::Runner); }, "Old|",
            true, {Kind::Regular, NewFile, 0444, Who::Runner, Inode::Replaced}, {}},
        {"another user's file, superuser", RunAs::Superuser, [&] { MakeFile(Name(), OldFile, 0640, Who::Other); },
            "Old|", true, {Kind::Regular, NewFile, 0640, Who::Other, Inode::Replaced}, {}},
        {"link to a file elsewhere", RunAs::OrdinaryUser,
            [&] {
                MakeFile(Target(), OldFile, 0640, Who::Runner);
                MakeLink(Name(), "../elsewhere/real.ini");
            },
            "Old|", true, linkKept, Expected{Kind::Regular, NewFile, 0640, Who::Runner, Inode::Replaced}},
        {"link to a link to a file elsewhere", RunAs::OrdinaryUser,
            [&] {
                MakeFile(Target(), OldFile, 0600, Who::Runner);
                MakeLink(Elsewhere() / "middle.ini", Target());
                MakeLink(Name(), "../elsewhere/middle.ini");
            },
            "Old|", true, {Kind::Link, "../elsewhere/middle.ini", 0777, Who::Runner, Inode::Kept},
            Expected{Kind::Regular, NewFile, 0600, Who::Runner, Inode::Replaced}},
        {"link that leads nowhere yet", RunAs::OrdinaryUser, [&] { MakeLink(Name(), "../elsewhere/real.ini"); }, "",
            true, linkKept, Expected{Kind::Regular, NewFile, 0644, Who::Runner, Inode::Replaced}},
        {"link into a missing directory", RunAs::OrdinaryUser,
            [&] {
                fs::remove(Elsewhere());
                MakeLink(Name(), "../elsewhere/real.ini");
            },
            "", false, linkKept, Expected{Kind::Missing, "", 0, Who::Runner, Inode::Kept}},
        {"link to a read-only file", RunAs::OrdinaryUser,
            [&] {
                MakeFile(Target(), OldFile, 0444, Who::Runner);
                MakeLink(Name(), "../elsewhere/real.ini");
            },
            "Old|", false, linkKept, Expected{Kind::Regular, OldFile, 0444, Who::Runner, Inode::Kept}},
        // As many links in a row as the system follows, and one more, which a read cannot pass either.
        {"a chain of 40 links", RunAs::OrdinaryUser, [&] { makeChain(40); }, "Old|", true, chainKept,
            Expected{Kind::Regular, NewFile, 0644, Who::Runner, Inode::Replaced}},
        {"a chain of 41 links", RunAs::OrdinaryUser, [&] { makeChain(41); }, "", false, chainKept,
            Expected{Kind::Regular, OldFile, 0644, Who::Runner, Inode::Kept}},
        {"a chain of 40 links that leads nowhere yet", RunAs::OrdinaryUser, [&] { makeChain(40, false); }, "", true,
            chainKept, Expected{Kind::Regular, NewFile, 0644, Who::Runner, Inode::Replaced}},
        {"a chain of 41 links that leads nowhere yet", RunAs::OrdinaryUser, [&] { makeChain(41, false); }, "", false,
            chainKept, Expected{Kind::Missing, "", 0, Who::Runner, Inode::Kept}},
        {"link to itself", RunAs::OrdinaryUser, [&] { MakeLink(Name(), "torwick.ini"); }, "", false,
            {Kind::Link, "torwick.ini", 0777, Who::Runner, Inode::Kept}, {}},
        {"FIFO", RunAs::OrdinaryUser,
            [&] {
                ASSERT_EQ(::mkfifo(Name().c_str(), 0644), 0);
                Give(Name(), Who::Runner);
            },
            "", false, {Kind::Fifo, "", 0644, Who::Runner, Inode::Kept}, {}},
        {"link to a FIFO", RunAs::OrdinaryUser,
            [&] {
                ASSERT_EQ(::mkfifo(Target().c_str(), 0644), 0);
                Give(Target(), Who::Runner);
                MakeLink(Name(), "../elsewhere/real.ini");
            },
            "", false, linkKept, Expected{Kind::Fifo, "", 0644, Who::Runner, Inode::Kept}},
        {"link to /dev/zero", RunAs::OrdinaryUser, [&] { MakeLink(Name(), "/dev/zero"); }, "", false,
            {Kind::Link, "/dev/zero", 0777, Who::Runner, Inode::Kept}, {}},
        {"directory", RunAs::OrdinaryUser,
            [&] {
                fs::create_directory(Name());
                Give(Name(), Who::Runner);
            },
            "", false, {Kind::Directory, "", 0755, Who::Runner, Inode::Kept}, {}},
        {"file of exactly 1 MiB", RunAs::OrdinaryUser, [&] { MakeFile(Name(), exactlyAtTheBound, 0644, Who::Runner); },
            "Old|", true,
            {Kind::Regular, NewFile + exactlyAtTheBound.substr(OldFile.size()), 0644, Who::Runner, Inode::Replaced},
            {}},
        {"file past 1 MiB, the key beyond", RunAs::OrdinaryUser,
            [&] { MakeFile(Name(), pastTheBound, 0644, Who::Runner); }, "", false,
            {Kind::Regular, pastTheBound, 0644, Who::Runner, Inode::Kept}, {}},
        // Sparse: 8 GiB long on paper, a few blocks on the disk.
        {"file of 8 GiB", RunAs::OrdinaryUser,
            [&] {
                MakeFile(Name(), OldFile, 0644, Who::Runner);
                ASSERT_EQ(::truncate(Name().c_str(), off_t{8} << 30), 0);
            },
            "Old|", false,
            {Kind::Regular, OldFile + std::string(2 * vcl::ProfileFileLimit - OldFile.size(), '\0'), 0644, Who::Runner,
                Inode::Kept},
            {}},
        {"byte-order mark", RunAs::OrdinaryUser,
            [&] { MakeFile(Name(), bom + "[Lists]\r\nclasses=Old|\r\n", 0644, Who::Runner); }, "Old|", true,
            {Kind::Regular, bom + "[Lists]\r\nclasses=TMyBase|\r\n", 0644, Who::Runner, Inode::Replaced}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool superuser = c.runAs == RunAs::Superuser;
        if (superuser && !RunningAsRoot()) {
            std::cout << "not run without the superuser: " << c.what << "\n";
            continue;
        }
        const Identity self{::geteuid(), ::getegid()};
        runner = superuser || !RunningAsRoot() ? self : Nobody();
        other = superuser ? Nobody() : Identity{0, 0};
        if (!RunningAsRoot() && !superuser && c.name.owner == Who::Other) {
            std::cout << "not run without the superuser: " << c.what << "\n";
            continue;
        }

        std::error_code ignored;
        fs::permissions(config, fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
        fs::create_directories(config);
        fs::create_directories(Elsewhere());
        // The ordinary user reaches its own directories only.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        Give(root / "config", Who::Runner);
        Give(Elsewhere(), Who::Runner);
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        const FileState nameBefore = StateOf(Name());
        const FileState targetBefore = StateOf(Target());
        const std::set<std::string> configBefore = EntriesOf(config);
        const std::set<std::string> elsewhereBefore = EntriesOf(Elsewhere());

        const bool dropped = RunningAsRoot() && !superuser;
        const Outcome outcome = ReadAndWriteAs(dropped ? std::optional<Identity>(runner) : std::nullopt);
        ASSERT_TRUE(outcome.finished) << "the read or the write did not end";
        EXPECT_EQ(outcome.read, c.read);
        EXPECT_EQ(outcome.message, c.written ? "" : WriteFailed);

        const auto expectState = [&](const fs::path& path, const FileState& before, const Expected& expected) {
            const FileState after = StateOf(path);
            EXPECT_EQ(NameOf(after.kind), std::string(NameOf(expected.kind))) << path;
            if (expected.kind == Kind::Missing) return;
            EXPECT_TRUE(after.bytes == expected.bytes)
                << path << " holds " << after.bytes.size() << " bytes: " << after.bytes.substr(0, 80);
            // A link's own mode means nothing.
            if (expected.kind != Kind::Link) {
                // In braces: the expectation is an if of its own.
                EXPECT_EQ(after.mode, expected.mode) << path;
            }
            EXPECT_EQ(after.owner, UidOf(expected.owner)) << path;
            if (expected.inode == Inode::Kept) EXPECT_EQ(after.inode, before.inode) << path;
            else EXPECT_NE(after.inode, before.inode) << path;
        };
        expectState(Name(), nameBefore, c.name);
        if (c.target) expectState(Target(), targetBefore, *c.target);
        if (c.name.kind == Kind::Regular && c.name.inode == Inode::Kept) {
            // In braces: the expectation is an if of its own.
            EXPECT_EQ(StateOf(Name()).size, nameBefore.size) << "not cut";
        }
        // No copy left behind, beside the name or beside the link's target.
        fs::permissions(config, fs::perms::owner_all, ignored);
        EXPECT_EQ(EntriesOf(config), configBefore);
        std::set<std::string> elsewhereAfter = elsewhereBefore;
        if (c.target && c.target->kind != Kind::Missing) elsewhereAfter.insert("real.ini");
        EXPECT_EQ(EntriesOf(Elsewhere()), elsewhereAfter);
    }
}

using vcl::testing::LockHolder;

// Another process holds the lock for the whole first part. The read must return the stored value
// at once, and the write must fail within half of Deadline, leaving bytes, inode and directory as
// they were.
TEST_F(HostileFileTest, AWriteGivesUpOnALockThatStaysAndAReadDoesNotWait)
{
    struct Case {
        const char* what;
        bool throughLink;
    };
    const Case cases[] = {{"file", false}, {"link's target", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(config, ignored);
        fs::remove_all(Elsewhere(), ignored);
        fs::create_directories(config);
        fs::create_directories(Elsewhere());
        // The lock is taken on the file that holds the bytes. In the second row the writer comes
        // through the link and still has to meet the lock on its target.
        const fs::path file = c.throughLink ? Target() : Name();
        WriteBytes(file, OldFile);
        if (c.throughLink) fs::create_symlink(Target(), Name());
        const FileState before = StateOf(file);

        LockHolder holder(file, Deadline);
        ASSERT_TRUE(holder.Held());
        TIniFile ini(iniName);
        EXPECT_EQ(ini.ReadString("Lists", "classes", ""), "Old|");
        const auto start = std::chrono::steady_clock::now();
        try {
            ini.WriteString("Lists", "classes", "TMyBase|");
            ADD_FAILURE() << "no error raised";
        } catch (const vcl::EIniFileError& error) {
            EXPECT_EQ(error.Message(), WriteFailed);
        }
        // Only that the wait ended, with a bound far beyond the planned one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, Deadline / 2);
        const FileState after = StateOf(file);
        EXPECT_EQ(after.bytes, OldFile);
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(EntriesOf(config).size(), 1u);

        // Release returns only after the holder's process has ended, and the lock is gone with it.
        // The same TIniFile object must then succeed, so the earlier failure may not stick to it.
        holder.Release();
        ini.WriteString("Lists", "classes", "TMyBase|");
        EXPECT_EQ(StateOf(file).bytes, NewFile);
        EXPECT_EQ(StateOf(Name()).kind, c.throughLink ? Kind::Link : Kind::Regular);
    }
}

// Whether the process holds the file open, as /proc shows its descriptors.
bool HoldsOpen(pid_t process, const fs::path& file)
{
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", ignored))
        if (fs::read_symlink(entry.path(), ignored) == file) return true;
    return false;
}

// A writer that waited for the lock may find, once it has it, that the file it locked is no
// longer the one named: it writes into what then stands under the name.
TEST_F(HostileFileTest, AFileThatVanishesOrIsReplacedDuringTheLockWaitIsLookedUpAgain)
{
    const std::string replacement = "[Lists]\nGroups=Other|\n";
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::string after;
    };
    const Case cases[] = {
        {"removed", [&] { fs::remove(Name()); }, NewFile},
        {"replaced",
            [&] {
                WriteBytes(Elsewhere() / "new.ini", replacement);
                fs::rename(Elsewhere() / "new.ini", Name());
            },
            replacement + "classes=TMyBase|\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The writer gives up after its own wait; a machine too busy to act within it tries again.
        for (int attempt = 1;; ++attempt) {
            std::error_code ignored;
            fs::remove_all(config, ignored);
            fs::remove_all(Elsewhere(), ignored);
            fs::create_directories(config);
            fs::create_directories(Elsewhere());
            WriteBytes(Name(), OldFile);
            // Made before the lock's holder, so that it holds none of the holder's pipes.
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            torwick::testing::ChildAtWork writer([&] {
                ::close(go[1]);
                char start = 0;
                if (::read(go[0], &start, 1) != 1) return std::string("not started");
                try {
                    TIniFile(iniName).WriteString("Lists", "classes", "TMyBase|");
                } catch (...) {
                    return std::string("the write failed");
                }
                return std::string();
            });
            ::close(go[0]);
            LockHolder holder(Name(), Deadline);
            ASSERT_TRUE(holder.Held());
            ASSERT_EQ(::write(go[1], "G", 1), 1);
            ::close(go[1]);
            // The writer has opened the file and now waits for its lock.
            const auto deadline = std::chrono::steady_clock::now() + Deadline;
            while (!HoldsOpen(writer.Pid(), Name()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto seen = std::chrono::steady_clock::now();
            c.meanwhile();
            holder.Release();
            const bool quick = std::chrono::steady_clock::now() - seen < std::chrono::milliseconds(1000);
            const std::optional<std::string> report = writer.Report(Deadline);
            if (!quick && attempt < 5) continue;
            ASSERT_LT(seen, deadline) << "the writer never opened the file";
            EXPECT_EQ(report, "") << "the writer did not end";
            EXPECT_EQ(StateOf(Name()).bytes, c.after);
            EXPECT_EQ(EntriesOf(config), std::set<std::string>{iniName});
            break;
        }
    }
}

TEST_F(HostileFileTest, AReaderSeesTheOldFileOrTheNewOneNeverATornOne)
{
    // Large enough that a copy takes many writes of its own.
    const std::string padding = Padded("; padding\n", 256 * 1024);
    const std::string first = std::string(200, 'a') + "|";
    const std::string second = std::string(200, 'b') + "|";
    WriteBytes(IniPath(), padding + "[Lists]\nclasses=" + first + "\n");
    constexpr int writes = 40;
    torwick::testing::ChildAtWork writer([&] {
        try {
            TIniFile ini(iniName);
            for (int n = 0; n < writes; ++n) ini.WriteString("Lists", "classes", n % 2 == 0 ? second : first);
        } catch (...) {
            return std::string("a write failed");
        }
        return std::string();
    });
    TIniFile ini(iniName);
    int reads = 0;
    int torn = 0;
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    while (!writer.Ended() && std::chrono::steady_clock::now() < deadline) {
        const std::string value = ini.ReadString("Lists", "classes", "");
        if (value != first && value != second) ++torn;
        ++reads;
    }
    ASSERT_TRUE(writer.Ended()) << "the writer did not end";
    EXPECT_EQ(writer.Report(Deadline), "");
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(ini.ReadString("Lists", "classes", ""), first);
}

}  // namespace
