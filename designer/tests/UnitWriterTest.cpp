#include "UnitWriter.h"

#include "BlinkUnit.h"
#include "Definitions.h"
#include "Exceptions.h"
#include "StartedProgram.h"
#include "TestFiles.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

using namespace torwick;
namespace fs = std::filesystem;

namespace {

using torwick::testing::BlinkUnit;
using torwick::testing::ChildReport;
using torwick::testing::FileBytes;
using torwick::testing::Property;
using torwick::testing::ReportFromChildCountingDescriptors;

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
            // In braces: the expectation is an if of its own.
            EXPECT_NE(file.find("begin\r\n  result:=FInterval;\r\nend;"), std::string::npos) << at;
        }
        if (c.reader && c.writer) {
            // In braces: the expectation is an if of its own.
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
    bool ended = false;  // false: it did not end within the deadline
    int code = 0;
    std::string message;
    bool descriptorLeft = false;
};

// Writes in a child process, so that a write that waits for ever fails the test instead of
// hanging it; setUp runs there first.
Outcome WriteInChild(
    const std::string& path, const ComponentDefinition& definition, const std::function<void()>& setUp = {})
{
    const std::optional<ChildReport> report = ReportFromChildCountingDescriptors(
        [&] {
            std::string told = "0\n";
            try {
                WriteComponentUnit(path, definition);
            } catch (const vcl::EInOutError& error) {
                told = std::to_string(error.Code) + "\n" + error.Message();
            }
            return told;
        },
        std::chrono::seconds(60), setUp);
    if (!report) return {};
    Outcome outcome;
    outcome.ended = true;
    outcome.descriptorLeft = report->descriptorLeft;
    const std::size_t lineEnd = report->told.find('\n');
    if (lineEnd == std::string::npos) return {};
    outcome.code = std::stoi(report->told.substr(0, lineEnd));
    outcome.message = report->told.substr(lineEnd + 1);
    return outcome;
}

}  // namespace

// The file layer's own conduct (what it refuses, each error's code, what a failure leaves) is
// vcl's; the writer adds that a step failing anywhere in the unit, from the open to the last
// write at the close, reaches its caller as that error with the file released.
TEST_F(UnitWriterTest, AFailingFileStepReachesTheCallerWithTheFileReleased)
{
    ComponentDefinition blink;
    MakeBlink(blink);
    // Longer than the writer's buffer, so that the limit stops a write on the way.
    ComponentDefinition big;
    for (std::size_t i = 0; i <= vcl::TextFileWriter::BufferSize / 250; ++i)
        big.Properties.AddOrReplace(Property("P" + std::to_string(10000 + i), std::string(250, 'T'), "", "", "", true));
    const auto limited = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    struct Case {
        const char* what;
        std::string path;
        const ComponentDefinition& definition;
        std::function<void()> setUp;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"the open", Path("missing/UNIT.PAS"), blink, {}, 3, "Invalid filename"},
        {"a write on the way", Path("BIG.PAS"), big, limited, 101, "Disk full"},
        {"the write at the close", "/dev/full", blink, {}, 101, "Disk full"},
        {"no failure", "/dev/null", blink, {}, 0, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = WriteInChild(c.path, c.definition, c.setUp);
        ASSERT_TRUE(outcome.ended) << c.what << ": the write did not end";
        EXPECT_EQ(outcome.code, c.code) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
        EXPECT_FALSE(outcome.descriptorLeft) << c.what;
    }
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
    std::vector<TPropVals> properties;
    for (const auto& [name, type] : d.properties) properties.push_back(Property(name, type, "", "", "", true));
    return torwick::testing::DefinitionOf(d.className, d.baseClass, d.page, d.comment, properties);
}

std::string FirstDifference(const std::string& a, const std::string& b)
{
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
        std::to_string(x - a.begin());
}

}  // namespace

// Rows of 255 bytes and their line ends, or declaration pieces of 255 bytes, placed so that one
// begins one byte short of the room it may fill before the buffer ends, compared with the bytes
// composed here. The writer makes room once for each property's rows: in the field pass that is
// one full row, so the writer must write out what it has first, or overrun the buffer, which the
// sanitized build reports and the bytes of the file show; in the published pass the room is five
// rows', and the end of the buffer falls inside it. (A property's rows beyond the room made for
// them stop the sanitized build at once: the writer counts them.)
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
        for (const ReferenceUnit::Window& window : Compose(plain).windows)
            if (window.room == c.room && window.length == c.room && window.offset <= target)
                shift = target - window.offset;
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
