// The units the writer produces, compiled by Free Pascal (-Mdelphi) against
// the Lazarus component library: what the designer writes must be a unit a
// compiler accepts, not only the right bytes.
#include "Definitions.h"
#include "UnitWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace torwick;
namespace fs = std::filesystem;

namespace {

// One property of a test unit, held as plain text that DefinitionOf copies unchanged into
// TPropVals. An empty read, write or defaultValue stands for a specifier the property does not
// have, so the Running row, with only GetRunning, is read-only and has no default.
struct PropertyRow {
    const char* name;
    const char* type;
    const char* read;
    const char* write;
    const char* defaultValue;
    bool published;
};

// One test case: what to write, where to save it and the name to compile it under. The base class
// and property types have to exist in the library units on the search path, or the compile fails
// for a reason unrelated to the writer.
struct DefinitionRow {
    const char* caseName;
    const char* path;      // as the save dialog hands it over, below the test's folder
    // For a dotted name this is the part before the first dot: MY for MY.COMP.PAS.
    const char* unitName;  // the compiler accepts a unit only from a file of that name
    const char* className;
    const char* baseClass;
    const char* palettePage;
    std::string comment;
    std::vector<PropertyRow> properties;
};

// A comment of the given length in letters and blanks (a brace would end it early).
std::string CommentOf(std::size_t length)
{
    std::string text;
    // Every seventh character is a blank and the rest follow the alphabet by position, so the text
    // starts "abcdef hijklm o". At length 253 the last index is 252, which gives a letter, so the
    // comment does not end in a blank.
    for (std::size_t at = 0; at < length; ++at) text += at % 7 == 6 ? ' ' : static_cast<char>('a' + at % 26);
    return text;
}

// Each caseName becomes both a GoogleTest parameter name and part of a folder name, so keep it
// unique and to letters and digits.
const DefinitionRow Definitions[] = {
    {"BlinkingLabel", "C:\\WORK\\BLINK.PAS", "BLINK", "TBlinkLabel", "TGraphicControl", "Samples", "Blinking label",
        {
            {"Interval", "Integer", "FInterval", "SetInterval", "500", true},
            {"Running", "Boolean", "GetRunning", "", "", false},
        }},
    {"EmptyDefinition", "C:\\WORK\\EMPTY.PAS", "EMPTY", "TEmpty", "TComponent", "Samples", "", {}},
    {"FieldAccessorsAndDefaults", "home/brask/units/Fields.pas", "Fields", "TFields", "TComponent", "Samples",
        "Field accessors",
        {
            {"Count", "Integer", "FCount", "FCount", "10", true},
            {"Ready", "Boolean", "FReady", "FReady", "True", false},
            {"Shown", "Boolean", "FShown", "", "", false},
            {"Level", "Byte", "", "FLevel", "", true},
            {"Title", "String", "FTitle", "FTitle", "", false},
            {"Align", "TAlign", "FAlign", "FAlign", "alClient", true},
        }},
    {"MethodAccessors", "D:METHODS.PAS", "METHODS", "TMethods", "TCustomControl", "Additional", "",
        {
            {"Size", "Integer", "GetSize", "SetSize", "4", true},
            {"Active", "Boolean", "GetActive", "", "", false},
            {"Mode", "Word", "", "SetMode", "", true},
            {"Title", "String", "GetTitle", "SetTitle", "", false},
            {"Shade", "TColor", "GetShade", "SetShade", "clRed", false},
        }},
    {"MixedAccessors", "units\\Mixed.pas", "Mixed", "TMixed", "TControl", "Samples", "",
        {
            {"Depth", "Integer", "FDepth", "SetDepth", "3", true},
            {"Span", "Integer", "GetSpan", "FSpan", "", false},
            {"Flags", "Byte", "GetFlags", "", "", true},
        }},
    {"OneCharacterCommentNoExtension", "C:\\WORK\\ONE", "ONE", "TOne", "TComponent", "Samples", "x", {}},
    {"CommentOf253Characters", "A:\\LONG.PAS", "LONG", "TLong", "TComponent", "Samples", CommentOf(253), {}},
    {"CommentOfSeveralLines", "/srv/work/Lines.pas", "Lines", "TLines", "TComponent", "Samples",
        "first line\r\nsecond line\r\n\r\nlast line", {}},
    {"DottedFileName", "C:\\WORK\\MY.COMP.PAS", "MY", "TMy", "TComponent", "Samples", "", {}},
    {"BareName", "Plain", "Plain", "TPlain", "TEdit", "Standard", "", {}},
};

// What a unit compile needs beyond the compiler: the folders of the units that the
// generated uses clause reaches, directly or through the library, and the package of each.
struct UnitFolder {
    bool lazarus;        // below the Lazarus folder, else below the compiler's own units
    const char* folder;  // "%" stands for the target, as in x86_64-linux
    const char* package;
};

// FindToolchain checks these in order and reports the first folder it does not find.
const UnitFolder UnitFolders[] = {
    {false, "rtl", "fp-units-rtl"},
    {false, "rtl-objpas", "fp-units-rtl"},
    {false, "paszlib", "fp-units-base"},
    {false, "hash", "fp-units-base"},
    {false, "pasjpeg", "fp-units-base"},
    {false, "fcl-base", "fp-units-fcl"},
    {false, "fcl-image", "fp-units-fcl"},
    {false, "fcl-process", "fp-units-fcl"},
    {false, "chm", "fp-units-misc"},
    {true, "lcl/units/%", "lcl-units-2.2"},
    {true, "components/lazutils/lib/%", "lcl-units-2.2"},
};

// Makes one shell word of the text. Nothing can be escaped inside single quotes, so a quote closes
// the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct RunResult {
    // Stays -1 when the command could not be started or did not exit normally; an exit code is 0
    // to 255, so the two cannot be confused.
    int status = -1;
    std::string output;
};

// Runs a shell command line; its standard output and standard error together.
RunResult RunCommand(const std::string& command)
{
    RunResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // The pipe is drained to its end before pclose waits for the command, which could otherwise
    // block on a full pipe.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Removes the line end the compiler prints after its answers, which would otherwise become part of
// a path.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Returns the first match in PATH order, as a shell would. An unset PATH reads as an empty one and
// finds nothing.
std::optional<fs::path> OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// The compiler and the unit search path, or what is missing and which package brings it.
struct Toolchain {
    std::string compiler;
    std::vector<std::string> unitFolders;
    // Empty when the toolchain is complete. Check it first, since the other members may be only
    // partly filled when it is set.
    std::string missing;
};

Toolchain FindToolchain()
{
    Toolchain found;
    const std::optional<fs::path> fpc = OnPath("fpc");
    if (!fpc) {
        found.missing = "fpc is not on PATH: install the Debian package fp-compiler (scripts/debian-packages.txt)";
        return found;
    }
    found.compiler = fpc->string();
    const std::string target = Trimmed(RunCommand(Quoted(found.compiler) + " -iTP").output) + "-" +
        Trimmed(RunCommand(Quoted(found.compiler) + " -iTO").output);
    std::error_code error;
    // The compiler proper sits beside its units: <prefix>/fpc/<version>/ppcx64 and .../units/<target>.
    const fs::path compilerUnits =
        fs::canonical(Trimmed(RunCommand(Quoted(found.compiler) + " -PB").output), error).parent_path() / "units" /
        target;
    fs::path lazarus;
    for (const auto& entry : fs::directory_iterator("/usr/lib/lazarus", error))
        if (fs::exists(entry.path() / "lcl/units" / target / "forms.ppu")) lazarus = std::max(lazarus, entry.path());
    for (const UnitFolder& unitFolder : UnitFolders) {
        std::string folder = unitFolder.folder;
        if (const std::size_t at = folder.find('%'); at != std::string::npos) folder.replace(at, 1, target);
        const fs::path full = (unitFolder.lazarus ? lazarus : compilerUnits) / folder;
        if ((unitFolder.lazarus && lazarus.empty()) || !fs::is_directory(full)) {
            found.missing = "no unit folder " + full.string() + " for " + target + ": install the Debian package " +
                unitFolder.package + " (scripts/debian-packages.txt)";
            return found;
        }
        found.unitFolders.push_back(full.string());
    }
    found.unitFolders.push_back(TORWICK_PASCAL_UNITS);
    return found;
}

// The search starts the compiler several times, so it runs once, at the first call, and every case
// in the process shares its result, a failure included.
const Toolchain& SharedToolchain()
{
    static const Toolchain toolchain = FindToolchain();
    return toolchain;
}

// GoogleTest finds this by argument lookup and prints the case name instead of the row's raw
// bytes.
void PrintTo(const DefinitionRow& row, std::ostream* out) { *out << row.caseName; }

class PascalCompileTest : public ::testing::TestWithParam<DefinitionRow> {
protected:
    void SetUp() override
    {
        // The process id and case name keep cases that run at the same time in separate processes
        // out of each other's folders.
        dir_ = fs::temp_directory_path() / ("pascal-compile-" + std::to_string(::getpid()) + "-" + GetParam().caseName);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "saved");
        fs::create_directories(dir_ / "compile");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

ComponentDefinition DefinitionOf(const DefinitionRow& row)
{
    std::vector<TPropVals> properties;
    for (const PropertyRow& property : row.properties)
        properties.push_back(torwick::testing::Property(
            property.name, property.type, property.read, property.write, property.defaultValue, property.published));
    return torwick::testing::DefinitionOf(row.className, row.baseClass, row.palettePage, row.comment, properties);
}

}  // namespace

// Writes the unit, copies it to a file bearing its unit name, compiles that and looks for the
// compiled unit. A missing toolchain fails the case rather than skipping it.
TEST_P(PascalCompileTest, Compiles)
{
    const Toolchain& toolchain = SharedToolchain();
    ASSERT_TRUE(toolchain.missing.empty()) << toolchain.missing;
    const DefinitionRow& row = GetParam();

    const fs::path saved = dir_ / "saved" / row.path;
    // A path with forward slashes, such as home/brask/units/Fields.pas, needs its folders first.
    // On a POSIX system backslashes are ordinary characters, so C:\WORK\BLINK.PAS is a single file
    // name.
    fs::create_directories(saved.parent_path());
    WriteComponentUnit(saved.string(), DefinitionOf(row));
    // Saved under a name of another platform's paths, the unit is compiled under its own name.
    const fs::path source = dir_ / "compile" / (std::string(row.unitName) + ".pas");
    fs::copy_file(saved, source);

    // -n ignores the installed configuration file, so the library folders come from the -Fu
    // options added next. -vew shows errors and warnings, and -FU sends the compiled unit to the
    // out folder.
    std::string command = Quoted(toolchain.compiler) + " -n -Mdelphi -vew -FU" + Quoted((dir_ / "out").string());
    for (const std::string& folder : toolchain.unitFolders) command += " -Fu" + Quoted(folder);
    command += " " + Quoted(source.string());
    const RunResult result = RunCommand(command);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
    // A zero exit status alone would not show that a unit came out under the expected name.
    EXPECT_TRUE(fs::exists(dir_ / "out" / (std::string(row.unitName) + ".ppu"))) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Definitions, PascalCompileTest, ::testing::ValuesIn(Definitions),
    [](const ::testing::TestParamInfo<DefinitionRow>& param) { return std::string(param.param.caseName); });
