// The descriptor layer under the text files and the profiles, and the error codes of file steps.

#include "FileDescriptor.h"

#include "Exceptions.h"
#include "StartedProgram.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vcl::posix;
using torwick::testing::FileBytes;

// Pins how errno values become the codes and messages of EInOutError, one row per value, so a
// changed mapping fails with the errno it concerns.
TEST(FileErrors, EachCodeOfTheSystemHasItsMessage)
{
    struct Case {
        int errnoValue;
        int code;
        std::string message;
    };
    // Several errno values share one code: ENOENT, ENOTDIR and ENAMETOOLONG all give 3. The last
    // four rows have no code of their own and keep the errno as the code, with the number in the
    // message.
    const Case cases[] = {
        {ENOENT, 3, "Invalid filename"},
        {ENOTDIR, 3, "Invalid filename"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},
        {EFBIG, 101, "Disk full"},
        {EPIPE, EPIPE, "I/O error " + std::to_string(EPIPE)},
        {ENXIO, ENXIO, "I/O error " + std::to_string(ENXIO)},
        {EIO, EIO, "I/O error " + std::to_string(EIO)},
        {ELOOP, ELOOP, "I/O error " + std::to_string(ELOOP)},
    };
    for (const Case& c : cases) {
        const vcl::EInOutError error = vcl::EInOutError::FromErrno(c.errnoValue);
        EXPECT_EQ(error.Code, c.code) << c.errnoValue;
        EXPECT_EQ(error.Message(), c.message) << c.errnoValue;
    }
}

class FileDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vcl_fd_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // What the step returns, from a child process, so that a step that waits fails the test
    // instead of hanging it; -1 when it did not end within the deadline.
    static int InChild(const std::function<int()>& step)
    {
        const std::optional<std::string> report =
            torwick::testing::ReportFromChild([&] { return std::to_string(step()); }, std::chrono::seconds(60));
        return report ? std::stoi(*report) : -1;
    }

    fs::path dir;
};

TEST_F(FileDescriptorTest, AnOpenNeverWaitsForTheOtherEndOfAFifo)
{
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        int flags;
        int expected;  // errno, 0: opened
    };
    // A non-blocking open of a FIFO is not symmetric: with no peer, writing fails with ENXIO while
    // reading succeeds at once.
    const Case cases[] = {
        {"for writing, no reader", O_WRONLY, ENXIO},
        {"for reading, no writer", O_RDONLY, 0},
    };
    for (const Case& c : cases) {
        const int got = InChild([&] {
            const FileDescriptor file = OpenWithoutWaiting(fifo, c.flags);
            return file.Valid() ? 0 : errno;
        });
        EXPECT_EQ(got, c.expected) << c.what << " (-1: it waited)";
    }
}

// A session leader without a terminal takes the first one it opens, unless told not to.
TEST_F(FileDescriptorTest, ATerminalOpenedNeverBecomesTheControllingOne)
{
    const torwick::testing::PseudoTerminal pseudoTerminal;
    ASSERT_EQ(pseudoTerminal.Failure(), "");
    const std::string& terminal = pseudoTerminal.TerminalName();
    const int got = InChild([&] {
        if (::setsid() < 0) return 3;
        const FileDescriptor opened = OpenWithoutWaiting(terminal, O_RDWR);
        if (!opened.Valid()) return 2;
        return ::open("/dev/tty", O_RDWR | O_NOCTTY) < 0 ? 0 : 1;
    });
    EXPECT_EQ(got, 0) << "1: it became the controlling terminal, 2: not opened, 3: no session";
}

TEST_F(FileDescriptorTest, OpensCloseOnExecAndCloseOnce)
{
    const std::string path = dir / "file";
    FileDescriptor file = OpenWithoutWaiting(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE(file.Valid());
    EXPECT_NE(::fcntl(file.Get(), F_GETFD) & FD_CLOEXEC, 0);
    // The number is kept aside because the move and the close both clear it from the objects, and
    // the check below needs it.
    const int fd = file.Get();
    FileDescriptor moved = std::move(file);
    EXPECT_FALSE(file.Valid());
    EXPECT_EQ(moved.Get(), fd);
    EXPECT_EQ(moved.Close(), 0);
    EXPECT_FALSE(moved.Valid());
    // fcntl fails on a number that is not open. This holds only while nothing opens a file between
    // the close and this line, as the number could be reused.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "still open";
    EXPECT_EQ(moved.Close(), 0) << "a second close touches nothing";
    // A failed open leaves an invalid descriptor and tells why.
    const FileDescriptor missing = OpenWithoutWaiting(dir / "no" / "file", O_RDONLY);
    EXPECT_FALSE(missing.Valid());
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileDescriptorTest, WriteAllReportsWhatEndedTheWrite)
{
    struct Case {
        const char* what;
        std::function<int()> write;
        int expected;
    };
    const std::string bytes(200'000, 'x');  // more than a pipe holds
    const Case cases[] = {
        {"regular file",
            [&] {
                const FileDescriptor file = OpenWithoutWaiting(dir / "whole", O_WRONLY | O_CREAT, 0600);
                return WriteAll(file.Get(), bytes);
            },
            0},
        {"full device",
            [&] {
                const FileDescriptor file = OpenWithoutWaiting("/dev/full", O_WRONLY);
                return WriteAll(file.Get(), bytes);
            },
            ENOSPC},
        {"pipe whose reader has gone",
            [&] {
                std::signal(SIGPIPE, SIG_IGN);
                int ends[2];
                if (::pipe(ends) != 0) return -1;
                ::close(ends[0]);
                return WriteAll(ends[1], bytes);
            },
            EPIPE},
        {"pipe nobody reads, not waited for",
            [&] {
                int ends[2];
                if (::pipe2(ends, O_NONBLOCK) != 0) return -1;
                return WriteAll(ends[1], bytes);
            },
            EAGAIN},
        {"regular file, at a place",
            [&] {
                const FileDescriptor file = OpenWithoutWaiting(dir / "placed", O_WRONLY | O_CREAT, 0600);
                off_t offset = 0;
                const int first = WriteAllAt(file.Get(), bytes, offset);
                const int second = WriteAllAt(file.Get(), "end", offset);
                return first || second ? first + second : static_cast<int>(offset);
            },
            200'003},
        {"pipe, which has no places",
            [&] {
                int ends[2];
                if (::pipe2(ends, O_NONBLOCK) != 0) return -1;
                off_t offset = 0;
                return WriteAllAt(ends[1], bytes, offset);
            },
            ESPIPE},
    };
    for (const Case& c : cases) EXPECT_EQ(InChild(c.write), c.expected) << c.what;
    std::error_code ignored;
    EXPECT_EQ(fs::file_size(dir / "whole", ignored), bytes.size());
    EXPECT_EQ(FileBytes(dir / "placed"), bytes + "end");
}

TEST_F(FileDescriptorTest, ReadBoundedTellsAWholeFileFromALongerOne)
{
    constexpr std::size_t Limit = 40'000;  // more than one read's buffer
    struct Case {
        std::size_t size;
        ReadOutcome outcome;
        std::size_t read;
    };
    const Case cases[] = {
        {0, ReadOutcome::Whole, 0},
        {Limit - 1, ReadOutcome::Whole, Limit - 1},
        {Limit, ReadOutcome::Whole, Limit},
        {Limit + 1, ReadOutcome::Cut, Limit},
        {3 * Limit, ReadOutcome::Cut, Limit},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (std::size_t i = 0; i < c.size; ++i) bytes += static_cast<char>('a' + i % 26);
        torwick::testing::WriteBytes(dir / "file", bytes);
        const FileDescriptor file = OpenWithoutWaiting(dir / "file", O_RDONLY);
        std::string text;
        EXPECT_EQ(ReadBounded(file.Get(), text, Limit), c.outcome) << c.size;
        EXPECT_EQ(text, bytes.substr(0, c.read)) << c.size;
    }
    std::string text;
    EXPECT_EQ(ReadBounded(-1, text, Limit), ReadOutcome::Failed);
    const FileDescriptor folder = OpenWithoutWaiting(dir, O_RDONLY);
    EXPECT_EQ(ReadBounded(folder.Get(), text, Limit), ReadOutcome::Failed);
}

}  // namespace
