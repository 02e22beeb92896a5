#include "UnitWriter.h"
#include "BlinkUnit.h"
#include "Exceptions.h"
#include "TestFiles.h"
#include "TestIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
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

TEST_F(UnitWriterTest, ReportsFileErrorsByTheirCode)
{
    fs::create_directories(dir_ / "sub");
    std::ofstream(Path("regular")) << "x";
    struct Case {
        std::string path;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {Path("missing/UNIT.PAS"), 3, "Invalid filename"},
        {Path("regular/UNIT.PAS"), 3, "Invalid filename"},
        {Path(std::string(300, 'n')), 3, "Invalid filename"},
        {Path("sub"), 5, "File access denied"},  // a directory cannot be opened for writing, even by root
        {"/dev/full", 101, "Disk full"},
    };
    ComponentDefinition blink;
    MakeBlink(blink);
    const int descriptors = OpenDescriptors();
    for (const Case& c : cases) {
        try {
            WriteComponentUnit(c.path, blink);
            ADD_FAILURE() << c.path << " was written";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.Code, c.code) << c.path;
            EXPECT_EQ(error.Message(), c.message) << c.path;
        }
        EXPECT_EQ(OpenDescriptors(), descriptors) << c.path;
    }
    EXPECT_EQ(vcl::EInOutError::FromErrno(EIO).Message(), "I/O error " + std::to_string(EIO));
    EXPECT_EQ(vcl::EInOutError::FromErrno(EIO).Code, EIO);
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
