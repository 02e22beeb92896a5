// The runtime's text-file output over hostile files: what it refuses to write, the error each
// failing step reports, and what a failure leaves in the file.

#include "TextFile.h"

#include "Exceptions.h"
#include "ScratchConfiguration.h"
#include "StartedProgram.h"
#include "TestFiles.h"
#include "TestIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using torwick::testing::ChildReport;
using torwick::testing::FileBytes;
using torwick::testing::ReportFromChildCountingDescriptors;
using torwick::testing::ScratchFolder;
using vcl::TextFileWriter;

constexpr auto Deadline = std::chrono::seconds(60);

// Writes text in pieces of at most a row's size, as the unit writer does: "" when it
// succeeded, else the step that failed with the error's code and message ("close 101 Disk full").
std::string WriteText(const std::string& path, const std::string& text)
{
    std::string step = "open";
    try {
        TextFileWriter file(path);
        step = "write";
        for (std::size_t at = 0; at < text.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, text.size() - at);
            text.copy(file.Room(length).data(), length, at);
            file.Commit(length);
        }
        step = "close";
        file.Close();
    } catch (const vcl::EInOutError& error) {
        return step + " " + std::to_string(error.Code) + " " + error.Message();
    }
    return "";
}

struct Outcome {
    std::optional<std::string> told;  // as WriteText tells it; nothing: it did not end within the deadline
    bool descriptorLeft = false;
};

// Writes in a child process, so that a write that waits for ever fails the test instead of
// hanging it; setUp runs there first.
Outcome WriteInChild(const std::string& path, const std::string& text, const std::function<void()>& setUp = {})
{
    const std::optional<ChildReport> report =
        ReportFromChildCountingDescriptors([&] { return WriteText(path, text); }, Deadline, setUp);
    if (!report) return {};
    return {report->told, report->descriptorLeft};
}

// Bytes that show a change anywhere: line ends of both kinds, high bytes, no repeat for long.
std::string Text(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) text += "row " + std::to_string(i) + "\r\n\n\xE9";
    return text.substr(0, size);
}

class TextFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // In /tmp whatever $TMPDIR says: nobody must reach the folder, and a socket's name must be short.
    const ScratchFolder folder_{"/tmp"};
};

}  // namespace

TEST_F(TextFileTest, ReportsFileErrorsByTheirCode)
{
    fs::create_directories(Path("sub"));
    std::ofstream(Path("regular")) << "x";
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(Path("read-fifo").c_str(), 0644), 0);
    fs::create_symlink(Path("fifo"), Path("link-to-fifo"));
    // A reader that is there before the write: the writer would not wait, but still refuses it.
    const int reader = ::open(Path("read-fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const torwick::testing::BoundSocket server(Path("socket"));
    ASSERT_EQ(server.Failure(), "");
    struct Case {
        std::string path;
        std::string told;
    };
    const std::string waitsForAnother = "open " + std::to_string(ENXIO) + " I/O error " + std::to_string(ENXIO);
    const Case cases[] = {
        {Path("missing/UNIT.PAS"), "open 3 Invalid filename"},
        {Path("regular/UNIT.PAS"), "open 3 Invalid filename"},
        {Path(std::string(300, 'n')), "open 3 Invalid filename"},
        {Path("sub"), "open 5 File access denied"},  // a directory cannot be opened for writing, even by root
        {"/dev/full", "close 101 Disk full"},
        {Path("fifo"), waitsForAnother},
        {Path("read-fifo"), waitsForAnother},
        {Path("link-to-fifo"), waitsForAnother},
        {Path("socket"), waitsForAnother},
        {"/dev/null", ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = WriteInChild(c.path, Text(975));
        ASSERT_TRUE(outcome.told) << c.path << ": the write did not end";
        EXPECT_EQ(*outcome.told, c.told) << c.path;
        EXPECT_FALSE(outcome.descriptorLeft) << c.path;
    }
    // A writer that opened and closed the FIFO would leave its reader a hang-up.
    pollfd woken{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&woken, 1, 0), 0) << "the FIFO's reader was woken";
    char got = 0;
    EXPECT_LE(::read(reader, &got, 1), 0) << "the FIFO's reader got a byte";
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    EXPECT_TRUE(fs::is_socket(Path("socket")));
    ::close(reader);
}

// A terminal is a device: it gets the bytes, and a write never makes it the program's terminal,
// which would bring its hang-up and job-control signals with it. (Linux itself gives no
// terminal to an open for writing only; other systems do.)
TEST_F(TextFileTest, ATerminalGetsTheBytesButDoesNotBecomeTheControllingOne)
{
    const torwick::testing::PseudoTerminal pseudoTerminal;
    ASSERT_EQ(pseudoTerminal.Failure(), "");
    const int master = pseudoTerminal.Master();
    const std::string& terminal = pseudoTerminal.TerminalName();
    // Held open, in raw mode so that the bytes arrive unchanged, for the whole test.
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(held, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(held, TCSANOW, &raw), 0);

    // Less than the terminal holds: nobody reads it until the child has ended.
    const std::string expected = Text(493);
    const std::optional<std::string> report = torwick::testing::ReportFromChild(
        [&] {
            // A session of its own without a terminal: the first terminal it opens would become its own.
            if (::setsid() < 0) return std::string("no session of its own");
            const std::string told = WriteText(terminal, expected);
            if (!told.empty()) return told;
            return std::string(::open("/dev/tty", O_RDWR | O_NOCTTY) < 0 ? "" : "the controlling terminal");
        },
        Deadline);
    ASSERT_TRUE(report) << "the write did not end";
    EXPECT_EQ(*report, "");
    std::string arrived;
    char buffer[1024];
    // The terminal hands the bytes on in its own time: wait for them, within a deadline.
    for (pollfd ready{master, POLLIN, 0}; arrived.size() < expected.size() && ::poll(&ready, 1, 30'000) == 1;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        arrived.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(arrived, expected);
    ::close(held);
}

TEST_F(TextFileTest, ANewFileTakesTheModeTheUmaskLeavesAndAnOldOneKeepsItsOwn)
{
    struct Case {
        mode_t umask;
        std::optional<unsigned> before;  // nothing: no file yet
        unsigned after;
    };
    const Case cases[] = {
        {022, std::nullopt, 0644},
        {077, std::nullopt, 0600},
        {0, std::nullopt, 0666},
        {022, 0600, 0600},
        {077, 0664, 0664},
    };
    const std::string text = Text(474);
    for (const Case& c : cases) {
        fs::remove(Path("MODE.PAS"));
        if (c.before) {
            std::ofstream(Path("MODE.PAS")) << std::string(5000, 'o');
            ::chmod(Path("MODE.PAS").c_str(), *c.before);
        }
        const mode_t saved = ::umask(c.umask);
        const std::string failed = WriteText(Path("MODE.PAS"), text);
        ::umask(saved);
        EXPECT_EQ(failed, "") << std::oct << c.umask;
        struct stat status {};
        ASSERT_EQ(::stat(Path("MODE.PAS").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.after) << std::oct << c.umask;
        EXPECT_EQ(FileBytes(Path("MODE.PAS")), text) << "the old bytes are gone";
    }
}

// The superuser ignores file modes, so as root the write runs as nobody, who owns the folder and
// the read-only file.
TEST_F(TextFileTest, ModeDeniedCreationKeepsTheOldFile)
{
    std::ofstream(Path("OLD.PAS")) << "old";
    fs::permissions(Path("OLD.PAS"), fs::perms::owner_read);
    const bool asNobody = torwick::testing::RunningAsRoot();
    const torwick::testing::Identity nobody = torwick::testing::Nobody();
    if (asNobody) {
        ASSERT_EQ(::chown(Path("").c_str(), nobody.uid, nobody.gid), 0);
        ASSERT_EQ(::chown(Path("OLD.PAS").c_str(), nobody.uid, nobody.gid), 0);
    }
    const Outcome outcome = WriteInChild(Path("OLD.PAS"), Text(493), [&] {
        if (asNobody && !torwick::testing::BecomeForGood(nobody)) ::_exit(3);
    });
    ASSERT_TRUE(outcome.told) << "the write did not end, or nobody could not be become";
    EXPECT_EQ(*outcome.told, "open 5 File access denied");
    EXPECT_EQ(FileBytes(Path("OLD.PAS")), "old");
}

// A file size limit stands in for a disk that fills up half-way, whether the buffer meets it on
// the way or at the close: the file keeps what reached it, the old content is gone, and the
// error is the disk's.
TEST_F(TextFileTest, AFullDiskLeavesWhatReachedTheFile)
{
    struct Case {
        std::size_t size;
        std::string told;
    };
    const Case cases[] = {
        {3000, "close 101 Disk full"},
        {TextFileWriter::BufferSize + 3000, "write 101 Disk full"},
    };
    for (const Case& c : cases) {
        const std::string path = Path("HALF.PAS");
        std::ofstream(path) << std::string(2000, 'o');
        const std::string text = Text(c.size);
        const Outcome outcome = WriteInChild(path, text, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(outcome.told, c.told) << c.size;
        EXPECT_FALSE(outcome.descriptorLeft) << c.size;
        EXPECT_EQ(FileBytes(path), text.substr(0, 1000)) << c.size;
    }
}
