// The text file whose name changes between the look before the open and the open itself: this
// program's stat() puts another kind of file at the name right after it has looked, as another
// program could. Whatever the open then finds, no FIFO gets a byte and the error is reported.

#include "Exceptions.h"
#include "ScratchConfiguration.h"
#include "StartedProgram.h"
#include "TestFiles.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using torwick::testing::ChildReport;
using torwick::testing::ReportFromChildCountingDescriptors;

// What takes the name's place once it has been looked at; none when empty.
std::string swappedName;
std::function<void()> swapIn;

}  // namespace

// The C library's stat for the whole program, which swaps once when told to.
extern "C" int stat(const char* path, struct stat* status) noexcept
{
    const int result = static_cast<int>(::syscall(SYS_newfstatat, AT_FDCWD, path, status, 0));
    if (!swappedName.empty() && swappedName == path) {
        swappedName.clear();
        swapIn();
    }
    return result;
}

namespace {

class TextFileSwapTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // In /tmp whatever $TMPDIR says: a socket's name must be short.
    const torwick::testing::ScratchFolder folder_{"/tmp"};
};

// Writes text to path, with replace run once stat has looked at it: "" when it succeeded, else
// the step that failed with the error's code.
std::string WriteSwapped(const std::string& path, std::size_t size, const std::function<void()>& replace)
{
    swappedName = path;
    swapIn = replace;
    std::string told;
    std::string step = "open";
    try {
        vcl::TextFileWriter file(path);
        step = "close";
        const std::string text(size, 'x');
        text.copy(file.Room(size).data(), size);
        file.Commit(size);
        file.Close();
    } catch (const vcl::EInOutError& error) {
        told = step + " " + std::to_string(error.Code);
    }
    if (!swappedName.empty()) told += " (the name was never looked at)";
    return told;
}

}  // namespace

TEST_F(TextFileSwapTest, WhatTheOpenFindsInPlaceOfTheFileIsRefusedOrWrittenAsItsKindIs)
{
    struct Case {
        const char* what;
        std::size_t size;
        // Given the name; tells why it could not put its file there (run in the child, where a
        // failed assertion would not reach the test).
        std::function<std::string(const std::string&)> replace;
        std::string told;
    };
    const auto byFifo = [](const std::string& name) {
        fs::remove(name);
        return ::mkfifo(name.c_str(), 0644) == 0 ? std::string() : "no FIFO: " + std::string(std::strerror(errno));
    };
    const std::string refused = std::to_string(ENXIO);
    const Case cases[] = {
        {"a FIFO with a reader", 975, byFifo, "close " + refused},
        {"a FIFO with a reader, nothing to write", 0, byFifo, "close " + refused},
        {"a directory", 975,
            [](const std::string& name) {
                fs::remove(name);
                return fs::create_directory(name) ? std::string() : std::string("no directory");
            },
            "open 5"},
        {"a socket", 975,
            [](const std::string& name) {
                fs::remove(name);
                const torwick::testing::BoundSocket socket(name);  // the socket file stays
                return socket.Failure();
            },
            "open " + refused},
        {"another regular file", 975,
            [](const std::string& name) {
                fs::remove(name);
                return std::ofstream(name) << "another" ? std::string() : std::string("no other file");
            },
            "975 bytes"},
    };
    for (const Case& c : cases) {
        const std::string name = Path("UNIT1.PAS");
        std::ofstream(name) << "old unit";
        const std::optional<ChildReport> report = ReportFromChildCountingDescriptors(
            [&] {
                int reader = -1;
                std::string unplaced;
                const std::string result = WriteSwapped(name, c.size, [&] {
                    unplaced = c.replace(name);
                    // Opened by the test before the writer, which then would not wait for a reader.
                    if (fs::is_fifo(name)) reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                });
                char byte = 0;
                const bool fed = reader >= 0 && ::read(reader, &byte, 1) > 0;
                if (reader >= 0) ::close(reader);
                std::error_code noFile;
                const auto size = fs::is_regular_file(name) ? fs::file_size(name, noFile) : 0;
                return (unplaced.empty() ? "" : "(" + unplaced + ") ") + result + (fed ? " (the FIFO got bytes)" : "") +
                    (size ? std::to_string(size) + " bytes" : "");
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(report) << c.what << ": the write did not end";
        EXPECT_EQ(report->told, c.told) << c.what;
        EXPECT_FALSE(report->descriptorLeft) << c.what << ": a descriptor left open";
        fs::remove_all(name);
    }
}
