#include "UnitWriter.h"
#include "BlinkUnit.h"
#include "Exceptions.h"
#include "StartedProgram.h"
#include "TestFiles.h"
#include "TestIdentity.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace torwick;
namespace fs = std::filesystem;

namespace {

TPropVals Property(std::string_view name, std::string_view type, std::string_view read, std::string_view write,
    std::string_view defaultValue, bool published)
{
    TPropVals values;
    values.PropName = name;
    values.PropTypeName = type;
    values.ReadSpec = read;
    values.WriteSpec = write;
    values.DefaultValue = defaultValue;
    values.IsPublished = published;
    return values;
}

using torwick::testing::BlinkUnit;
using torwick::testing::FileBytes;

class UnitWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
            ("unit-writer-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Write(const ComponentDefinition& definition, const std::string& name = "UNIT.PAS")
    {
        WriteComponentUnit(Path(name), definition);
        return FileBytes(Path(name));
    }

    static void MakeBlink(ComponentDefinition& blink)
    {
        blink.ClassName = "TBlinkLabel";
        blink.BaseClass = "TGraphicControl";
        blink.Comment = "Blinking label";
        blink.Properties.AddOrReplace(Property("Interval", "Integer", "FInterval", "SetInterval", "500", true));
        blink.Properties.AddOrReplace(Property("Running", "Boolean", "GetRunning", "", "", false));
    }

    // The row of the file that holds the given text.
    static std::string RowWith(const std::string& file, std::string_view text)
    {
        const std::size_t at = file.find(text);
        if (at == std::string::npos) return "<none>";
        const std::size_t begin = file.rfind("\r\n", at) == std::string::npos ? 0 : file.rfind("\r\n", at) + 2;
        return file.substr(begin, file.find("\r\n", at) + 2 - begin);
    }

    fs::path dir_;
};

int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace

TEST_F(UnitWriterTest, WritesTheBlinkingLabelByteForByte)
{
    ComponentDefinition blink;
    MakeBlink(blink);
    WriteComponentUnit(Path("BLINK.PAS"), blink);
    const std::string file = FileBytes(Path("BLINK.PAS"));

    EXPECT_EQ(file, BlinkUnit);
    EXPECT_EQ(file.size(), 975u);
    std::size_t lineEnds = 0;
    for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) ++lineEnds;
    EXPECT_EQ(lineEnds, 39u);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n') - lineEnds, 13u);
    EXPECT_EQ(file.substr(0, 14), "Unit BLINK;\n\r\n");
    EXPECT_EQ(file.substr(file.size() - 13), "end;\r\n\nend.\r\n");
}

TEST_F(UnitWriterTest, WritesAnEmptyDefinition)
{
    ComponentDefinition empty;
    empty.ClassName = "TEmpty";
    const std::string file = Write(empty, "EMPTY.PAS");
    EXPECT_EQ(file.size(), 493u);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 23);
    EXPECT_NE(file.find("private\r\n\npublic\r\n"), std::string::npos);
    EXPECT_NE(file.find("override;\r\n\npublished\r\nend;\r\n"), std::string::npos);
    EXPECT_EQ(file.find('{'), file.find("{ your code here }"));
}

TEST_F(UnitWriterTest, DerivesTheUnitNameFromThePath)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"C:\\WORK\\BLINK.PAS", "BLINK"},
        {"C:\\WORK\\MY.COMP.PAS", "MY"},
        {"C:\\WORK\\BLINK", "BLINK"},
        {"/home/a.b/Blink.pas", "Blink"},
        {"A:x.pas", "x"},
        {"plain", "plain"},
        {"/tmp/.hidden", ""},
        {"/tmp/dir/", ""},
    };
    for (const auto& [path, unit] : cases) EXPECT_EQ(UnitNameOf(path), unit) << path;
    EXPECT_EQ(Write(ComponentDefinition(), "my.comp.pas").substr(0, 9), "Unit my;\n");
    EXPECT_EQ(Write(ComponentDefinition(), "noext").substr(0, 12), "Unit noext;\n");
}

TEST_F(UnitWriterTest, CutsTheCommentRowAt255Bytes)
{
    const std::pair<std::size_t, std::string> cases[] = {
        {1, "{c}\n\r\n"},
        {252, "{" + std::string(252, 'c') + "}\n\r\n"},
        {253, "{" + std::string(253, 'c') + "}\r\n"},
        {254, "{" + std::string(254, 'c') + "\r\n"},
        {255, "{" + std::string(254, 'c') + "\r\n"},
    };
    for (const auto& [length, row] : cases) {
        ComponentDefinition definition;
        definition.Comment = std::string(length, 'c');
        const std::string expected = "Unit UNIT;\n\r\n" + row + "interface\n\r\n";
        EXPECT_EQ(Write(definition).substr(0, expected.size()), expected) << length;
    }
    ComponentDefinition multiLine;
    multiLine.Comment = "first\r\nsecond";
    EXPECT_EQ(RowWith(Write(multiLine), "second"), "second}\n\r\n");
    EXPECT_NE(Write(multiLine).find("{first\r\nsecond}\n\r\n"), std::string::npos);
}

// Values are copied in words with shorter tails: a value of every length reaches the file
// whole, each byte in its place.
TEST_F(UnitWriterTest, WritesAValueOfEveryLengthWhole)
{
    for (std::size_t length = 1; length <= 252; ++length) {
        std::string comment;
        for (std::size_t i = 0; i < length; ++i) comment += static_cast<char>('a' + i % 26);
        ComponentDefinition definition;
        definition.Comment = comment;
        const std::string expected = "Unit UNIT;\n\r\n{" + comment + "}\n\r\ninterface\n\r\n";
        EXPECT_EQ(Write(definition).substr(0, expected.size()), expected) << length;
    }
}

TEST_F(UnitWriterTest, TakesOnlyTheExactFieldNameAsDirectAccess)
{
    struct Case {
        std::string_view read, write;
        bool reader, writer;
    };
    const Case cases[] = {
        {"FInterval", "FInterval", false, false},
        {"fInterval", "FInterval", true, false},
        {"FINTERVAL", "", true, false},
        {"FInterval ", "SetInterval", true, true},
        {"", "", false, false},
        {"GetInterval", "SetInterval", true, true},
    };
    for (const Case& c : cases) {
        ComponentDefinition definition;
        definition.ClassName = "T";
        definition.Properties.AddOrReplace(Property("Interval", "Integer", c.read, c.write, "", true));
        const std::string file = Write(definition);
        const std::string at = "read=" + std::string(c.read) + " write=" + std::string(c.write);
        EXPECT_EQ(file.find("  function ") != std::string::npos, c.reader) << at;
        EXPECT_EQ(file.find("\nfunction T.") != std::string::npos, c.reader) << at;
        EXPECT_EQ(file.find("  procedure ") != std::string::npos, c.writer) << at;
        if (c.reader) {
            EXPECT_NE(file.find("begin\r\n  result:=FInterval;\r\nend;"), std::string::npos) << at;
        }
        if (c.reader && c.writer) {
            EXPECT_LT(file.find("\nfunction T."), file.find("\nprocedure T.")) << at;
        }
        std::string declaration = "  property Interval : Integer";
        if (!c.read.empty()) (declaration += " read ") += c.read;
        if (!c.write.empty()) (declaration += " write ") += c.write;
        EXPECT_NE(file.find(declaration + ";\r\n"), std::string::npos) << at;
    }
}

// The field of a 255-byte name is cut like any composed text: "F" and the name's first 254 bytes.
TEST_F(UnitWriterTest, TheFieldOfALongNameIsCutBeforeItIsCompared)
{
    const std::string name(255, 'N');
    const std::string field = "F" + name.substr(0, 254);
    ComponentDefinition definition;
    definition.ClassName = "T";
    definition.Properties.AddOrReplace(Property(name, "Integer", field, field.substr(0, 254), "", true));
    const std::string file = Write(definition);
    EXPECT_EQ(file.find("  function "), std::string::npos);
    EXPECT_EQ(RowWith(file, "  procedure "), ("  procedure " + field.substr(0, 254)).substr(0, 255) + "\r\n");
    EXPECT_NE(file.find("\nprocedure T."), std::string::npos);
}

TEST_F(UnitWriterTest, WritesEachPieceOfALongDeclarationCutOnItsOwn)
{
    const std::string name(200, 'N'), type(200, 'T'), read(250, 'R'), write(250, 'W'), value(250, 'V');
    ComponentDefinition definition;
    definition.Properties.AddOrReplace(Property(name, type, read, write, value, false));
    const std::string file = Write(definition);
    // Each piece keeps 255 bytes; the declaration as a whole is longer.
    const std::string declaration = ("  property " + name + " : " + type).substr(0, 255) + " read " +
        read.substr(0, 249) + " write " + write.substr(0, 248) + " default " + value.substr(0, 246) + ";\r\n";
    EXPECT_EQ(RowWith(file, "  property "), declaration);
    EXPECT_GT(declaration.size(), 1000u);
    // Public with a default: the clause in the public section and the assignment in the constructor.
    EXPECT_LT(file.find("  property "), file.find("\npublished"));
    EXPECT_EQ(RowWith(file, "   NNN"), ("   " + name + ":=" + value).substr(0, 255) + "\r\n");
}

TEST_F(UnitWriterTest, WritesValuesUnchanged)
{
    ComponentDefinition definition;
    definition.PalettePage = "Bob's";
    definition.Properties.AddOrReplace(Property("color", "\xE9t\xE9", "", "", "", true));
    const std::string file = Write(definition);
    EXPECT_EQ(RowWith(file, "Register"), "\nprocedure Register;\n\r\n");
    EXPECT_EQ(RowWith(file, "RegisterComponents"), "  RegisterComponents('Bob's',[]);\r\n");
    EXPECT_EQ(RowWith(file, "= class("), "= class(TComponent)\r\n");
    EXPECT_EQ(RowWith(file, "constructor ."), "\nconstructor .Create(AOwner:TComponent);\r\n");
    EXPECT_EQ(RowWith(file, "property color"), "  property color : \xE9t\xE9;\r\n");
}

namespace {

// What a write gave: the error's code and message, or 0 and "" when it succeeded.
struct Outcome {
    bool ended = false;  // false: it waited until the alarm ended it
    int code = 0;
    std::string message;
    bool descriptorLeft = false;
};

// Writes in a child process, so that a write that waits for ever fails the test instead of
// hanging it.
Outcome WriteInChild(const std::string& path, const ComponentDefinition& definition)
{
    std::optional<std::string> report = torwick::testing::ReportFromChild(
        [&] {
            const int descriptors = OpenDescriptors();
            std::string told = "0\n";
            try {
                WriteComponentUnit(path, definition);
            } catch (const vcl::EInOutError& error) {
                told = std::to_string(error.Code) + "\n" + error.Message();
            }
            if (OpenDescriptors() != descriptors) told.insert(0, "leak ");
            return told;
        },
        std::chrono::seconds(60));
    if (!report) return {};
    Outcome outcome;
    outcome.ended = true;
    outcome.descriptorLeft = report->starts_with("leak ");
    if (outcome.descriptorLeft) report->erase(0, 5);
    const std::size_t lineEnd = report->find('\n');
    if (lineEnd == std::string::npos) return {};
    outcome.code = std::stoi(report->substr(0, lineEnd));
    outcome.message = report->substr(lineEnd + 1);
    return outcome;
}

// A socket file at path, as a server leaves one.
int BindSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ADD_FAILURE() << "cannot bind " << path << ": " << std::strerror(errno);
    return fd;
}

}  // namespace

TEST_F(UnitWriterTest, ReportsFileErrorsByTheirCode)
{
    fs::create_directories(dir_ / "sub");
    std::ofstream(Path("regular")) << "x";
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(Path("read-fifo").c_str(), 0644), 0);
    fs::create_symlink(Path("fifo"), Path("link-to-fifo"));
    // A reader that is there before the save: the writer would not wait, but still refuses it.
    const int reader = ::open(Path("read-fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int server = BindSocket(Path("socket"));
    struct Case {
        std::string path;
        int code;
        std::string message;
    };
    const std::string waitsForAnother = "I/O error " + std::to_string(ENXIO);
    const Case cases[] = {
        {Path("missing/UNIT.PAS"), 3, "Invalid filename"},
        {Path("regular/UNIT.PAS"), 3, "Invalid filename"},
        {Path(std::string(300, 'n')), 3, "Invalid filename"},
        {Path("sub"), 5, "File access denied"},  // a directory cannot be opened for writing, even by root
        {"/dev/full", 101, "Disk full"},
        {Path("fifo"), ENXIO, waitsForAnother},
        {Path("read-fifo"), ENXIO, waitsForAnother},
        {Path("link-to-fifo"), ENXIO, waitsForAnother},
        {Path("socket"), ENXIO, waitsForAnother},
        {"/dev/null", 0, ""},
    };
    ComponentDefinition blink;
    MakeBlink(blink);
    for (const Case& c : cases) {
        const Outcome outcome = WriteInChild(c.path, blink);
        ASSERT_TRUE(outcome.ended) << c.path << ": the write did not end";
        EXPECT_EQ(outcome.code, c.code) << c.path;
        EXPECT_EQ(outcome.message, c.message) << c.path;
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
    ::close(server);
}

// A terminal is a device: it gets the unit, and a save never makes it the program's terminal,
// which would bring its hang-up and job-control signals with it. (Linux itself gives no
// terminal to an open for writing only; other systems do.)
TEST_F(UnitWriterTest, ATerminalGetsTheUnitButDoesNotBecomeTheControllingOne)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    // Held open, in raw mode so that the bytes arrive unchanged, for the whole test.
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(held, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(held, TCSANOW, &raw), 0);

    ComponentDefinition empty;
    empty.ClassName = "TEmpty";
    // The same bytes as in a file of that name: the unit is named after the terminal's.
    const std::string expected = Write(empty, fs::path(terminal).filename());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session of its own without a terminal: the first terminal it opens would become its own.
        if (::setsid() < 0) ::_exit(3);
        ::alarm(60);
        try {
            WriteComponentUnit(terminal, empty);
        } catch (const vcl::EInOutError&) {
            ::_exit(2);
        }
        ::_exit(::open("/dev/tty", O_RDWR | O_NOCTTY) < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the write did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the terminal became the controlling one, 2: refused";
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
    ::close(master);
}

TEST_F(UnitWriterTest, ANewUnitTakesTheModeTheUmaskLeavesAndAnOldOneKeepsItsOwn)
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
    for (const Case& c : cases) {
        fs::remove(Path("MODE.PAS"));
        if (c.before) {
            std::ofstream(Path("MODE.PAS")) << std::string(5000, 'o');
            ::chmod(Path("MODE.PAS").c_str(), *c.before);
        }
        const mode_t saved = ::umask(c.umask);
        WriteComponentUnit(Path("MODE.PAS"), ComponentDefinition());
        ::umask(saved);
        struct stat status {};
        ASSERT_EQ(::stat(Path("MODE.PAS").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.after) << std::oct << c.umask;
        EXPECT_EQ(FileBytes(Path("MODE.PAS")).substr(0, 12), "Unit MODE;\n\r") << "the old bytes are gone";
        // The 493 bytes of EMPTY.PAS for TEmpty, less three class names and one byte of the unit name.
        EXPECT_EQ(status.st_size, 493 - 3 * 6 - 1) << std::oct << c.umask;
    }
}

// The superuser ignores file modes, so as root the write runs as nobody, who owns the folder and
// the read-only file.
TEST_F(UnitWriterTest, ModeDeniedCreationKeepsTheOldFile)
{
    std::ofstream(Path("OLD.PAS")) << "old";
    fs::permissions(Path("OLD.PAS"), fs::perms::owner_read);
    const bool asNobody = torwick::testing::RunningAsRoot();
    const torwick::testing::Identity nobody = torwick::testing::Nobody();
    if (asNobody) {
        ASSERT_EQ(::chown(Path("").c_str(), nobody.uid, nobody.gid), 0);
        ASSERT_EQ(::chown(Path("OLD.PAS").c_str(), nobody.uid, nobody.gid), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asNobody && !torwick::testing::BecomeForGood(nobody)) ::_exit(3);
        try {
            WriteComponentUnit(Path("OLD.PAS"), ComponentDefinition());
        } catch (const vcl::EInOutError& error) {
            ::_exit(error.Code == 5 && error.Message() == "File access denied" ? 0 : 2);
        }
        ::_exit(1);  // a read-only file was written
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: another error, 3: could not become nobody";
    EXPECT_EQ(FileBytes(Path("OLD.PAS")), "old");
}

// A file size limit stands in for a disk that fills up half-way: the file keeps
// what reached it, the old content is gone, and the error is the disk's.
TEST_F(UnitWriterTest, AFullDiskLeavesWhatReachedTheFile)
{
    const std::string path = Path("HALF.PAS");
    std::ofstream(path) << std::string(2000, 'o');
    ComponentDefinition big;
    for (int i = 0; i < 3000; ++i)
        big.Properties.AddOrReplace(Property("P" + std::to_string(i), "Integer", "", "", "", true));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteComponentUnit(path, big);
        } catch (const vcl::EInOutError& error) {
            ::_exit(error.Code == 101 && error.Message() == "Disk full" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    WriteComponentUnit(Path("FULL.PAS"), big);
    const std::string whole = FileBytes(Path("FULL.PAS"));
    const std::string half = FileBytes(path);
    EXPECT_EQ(half.size(), 1000u);
    EXPECT_EQ(half, whole.substr(0, 1000).replace(5, 4, "HALF"));
}

namespace {

// The row of a unit as the file layout gives it: cut at 255 bytes, then CR LF.
std::string Cut(const std::string& text) { return text.substr(0, 255); }

// A unit composed here from the file layout, for definitions whose properties are all published
// and have no accessor and no default, with where each of the writer's composition windows
// begins: a row has room for 255 bytes and its line end, a piece of a declaration for 255.
struct ReferenceUnit {
    struct Window {
        std::size_t offset, room, length;
    };
    std::string bytes;
    std::vector<Window> windows;

    void Row(const std::string& text)
    {
        const std::string row = Cut(text) + "\r\n";
        windows.push_back({bytes.size(), 257, row.size()});
        bytes += row;
    }
    void Piece(const std::string& text)
    {
        windows.push_back({bytes.size(), 255, Cut(text).size()});
        bytes += Cut(text);
    }
};

struct Plain {
    std::string className, baseClass, page, comment;
    std::vector<std::pair<std::string, std::string>> properties;  // name and type, in list order
};

ReferenceUnit Compose(const Plain& d)
{
    ReferenceUnit unit;
    unit.Row("Unit UNIT;\n");
    if (!d.comment.empty()) unit.Row("{" + d.comment + "}\n");
    unit.Row("interface\n");
    unit.Row("uses SysUtils, WinTypes, WinProcs, Messages, Classes,");
    unit.Row("     Graphics, Controls, Forms, Dialogs, StdCtrls;\n");
    unit.Row("type");
    unit.Row(d.className + "= class(" + d.baseClass + ")");
    unit.Row("private");
    for (const auto& [name, type] : d.properties) unit.Row("  F" + name + ":" + type + ";");
    unit.Row("\npublic");
    unit.Row("  constructor Create(AOwner : TComponent); override;");
    unit.Row("\npublished");
    for (const auto& [name, type] : d.properties) {
        unit.Piece("  property " + name + " : " + type);
        unit.Row(";");
    }
    unit.Row("end;");
    unit.Row("\nprocedure Register;\n");
    unit.Row("implementation");
    unit.Row("\nprocedure Register;");
    unit.Row("begin");
    unit.Row("  RegisterComponents('" + d.page + "',[" + d.className + "]);");
    unit.Row("end;");
    unit.Row("\nconstructor " + d.className + ".Create(AOwner:TComponent);");
    unit.Row("begin");
    unit.Row("  inherited Create(AOwner);");
    unit.Row("  { your code here }");
    unit.Row("end;");
    unit.Row("\nend.");
    return unit;
}

ComponentDefinition DefinitionOf(const Plain& d)
{
    ComponentDefinition definition;
    definition.ClassName = d.className;
    definition.BaseClass = d.baseClass;
    definition.PalettePage = d.page;
    definition.Comment = d.comment;
    for (const auto& [name, type] : d.properties)
        definition.Properties.AddOrReplace(Property(name, type, "", "", "", true));
    return definition;
}

std::string FirstDifference(const std::string& a, const std::string& b)
{
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
        std::to_string(x - a.begin());
}

}  // namespace

// A window that finds one byte less room than it may fill before the buffer ends must flush
// first: a row of 255 bytes and its line end, or a declaration piece of 255 bytes, composed at
// exactly that place and compared with the bytes composed here. A window of less reserved room
// overruns the buffer, which the sanitized build reports and the bytes of the file show.
TEST_F(UnitWriterTest, AWindowThatMeetsTheEndOfTheBufferIsWrittenWhole)
{
    constexpr std::size_t BufferEnd = vcl::TextFileWriter::BufferSize;
    struct Case {
        const char* what;
        int properties;  // enough that the end of the buffer falls among their rows or pieces
        std::size_t room;
    };
    const Case cases[] = {
        {"a field row", 4200, 257},
        {"a declaration piece", 2100, 255},
    };
    for (const Case& c : cases) {
        Plain plain{"TBig", "", "Samples", "c", {}};
        for (int i = 0; i < c.properties; ++i) {
            std::string name = std::to_string(10000 + i);
            name[0] = 'P';  // P0000 on: the list keeps them in this order
            // Rows near 255 bytes: each field row and declaration piece is cut.
            plain.properties.emplace_back(name, std::string(250, static_cast<char>('a' + i % 26)));
        }
        // Where the window would stand, and how far the comment and the base class must move it.
        const std::size_t target = BufferEnd - (c.room - 1);
        std::size_t shift = 0;
        for (const ReferenceUnit::Window& window : Compose(plain).windows) {
            if (window.room == c.room && window.length == c.room && window.offset <= target) {
                shift = target - window.offset;
            }
        }
        ASSERT_LT(shift, 300u) << c.what;
        plain.comment = std::string(1 + std::min<std::size_t>(shift, 251), 'c');
        plain.baseClass = std::string(shift - std::min<std::size_t>(shift, 251), 'b');
        const ReferenceUnit reference = Compose(plain);
        ASSERT_TRUE(std::any_of(reference.windows.begin(), reference.windows.end(),
            [&](const ReferenceUnit::Window& w) {
                return w.offset == target && w.length == c.room && w.room == c.room;
            }))
            << c.what << ": the fixture misses the end of the buffer";
        ASSERT_GT(reference.bytes.size(), BufferEnd + 4096) << c.what;

        const std::string file = Write(DefinitionOf(plain));
        EXPECT_TRUE(file == reference.bytes) << c.what << ": " << FirstDifference(file, reference.bytes);
    }
}

// A fixed piece that would pass byte 255 keeps what fits.
TEST_F(UnitWriterTest, AFixedPieceAcrossByte255IsCutNotDropped)
{
    struct Case {
        const char* what;
        std::string className, page, name, read, write, defaultValue;
        std::string row;  // before its CR LF: 255 bytes
    };
    const std::string n240(240, 'N'), n241(241, 'N'), n243(243, 'N'), n250(250, 'N'), n251(251, 'N');
    const Case cases[] = {
        {"class heading", n250, "Samples", "P", "", "", "", n250 + "= cla"},
        {"registration", "T", std::string(231, 'p'), "P", "", "", "",
            "  RegisterComponents('" + std::string(231, 'p') + "',"},
        {"constructor", n240, "Samples", "P", "", "", "", "\nconstructor " + n240 + ".C"},
        {"reader declaration", "T", "Samples", "P", n243, "", "", "  function " + n243 + " "},
        {"writer declaration", "T", "Samples", "P", "", n240, "", "  procedure " + n240 + "( c"},
        {"reader body heading", "T", "Samples", "P", n241, "", "", "\nfunction T." + n241 + " :"},
        {"writer body heading", "T", "Samples", "P", "", n240, "", "\nprocedure T." + n240 + "(c"},
        {"writer body", "T", "Samples", n250, "", "Set", "", "  F" + n250 + ":="},
        {"default assignment", "T", "Samples", n251, "", "", "1", "   " + n251 + ":"},
        // A piece of a declaration is cut on its own; the row goes on.
        {"property declaration", "T", "Samples", n243, "", "", "", "  property " + n243 + " ;"},
    };
    for (const Case& c : cases) {
        ComponentDefinition definition;
        definition.ClassName = c.className;
        definition.PalettePage = c.page;
        definition.Properties.AddOrReplace(Property(c.name, "Integer", c.read, c.write, c.defaultValue, true));
        ASSERT_EQ(c.row.size(), c.row.ends_with(" ;") ? 256u : 255u) << c.what;
        EXPECT_NE(Write(definition).find("\r\n" + c.row + "\r\n"), std::string::npos) << c.what;
    }
}
