// The property list under random operations, checked after each against a plain model of
// it, and then the unit written from the definition, checked for its invariants.
//
// The input is read as a script: the file name and the four header values, then
// operations until the input ends (see RunOperation). Texts are a length byte (255 and a
// second byte for up to 510) and that many bytes. As the window guarantees, the one-line
// values hold no CR or LF, and the comment's line breaks are CR LF.
//
// The list and the model: the same labels in the same order, strictly ascending with
// the letters folded (so no two equal under name comparison), each label the name its
// entry was first added under, each record the last one given for it; every operation's
// result the model's.
//
// The unit, split at every CR LF into rows:
// - it begins "Unit " and ends with the row LF "end.", then CR LF;
// - it has the layout's number of rows: 23, one for the comment, and per property its
//   field row, its declaration, a default row when it has a default, and five rows per
//   accessor (the declaration in the class and four in the implementation); the
//   comment's own CR LF pairs, as far as its row keeps them, add one row each;
// - no row is longer than 255 bytes, except the property declarations, which start
//   "  property ", end with ";" and hold at most four pieces of 255 and the ";";
// - the lone LF bytes (not after a CR): nine in the fixed rows, the end of row 1 and of
//   the comment row where the 255 cut keeps them, and one before each accessor body;
// - between "private" and LF "public" one field row "  F..." per property, the other rows
//   there "  function " or "  procedure "; as many declarations in the public section as
//   public properties, in the published section as published ones; between
//   "  inherited Create(AOwner);" and "  { your code here }" one row per default.

#include "ComponentDefinition.h"
#include "UnitWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace torwick {
namespace {

constexpr std::size_t Short = vcl::ShortString::MaxLength;

[[noreturn]] void Fail(const char* what, std::size_t detail = 0)
{
    std::fprintf(stderr, "definition: %s (%zu)\n", what, detail);
    std::abort();
}

// ---- Reading the script -------------------------------------------------------------------------

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Ended() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::string Text()
    {
        std::size_t length = Byte();
        if (length == 255) length += Byte();
        length = std::min(length, size_ - std::min(at_, size_));
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return text;
    }

    // A one-line value: a line break cannot reach a one-line box.
    std::string Line()
    {
        std::string text = Text();
        std::replace(text.begin(), text.end(), '\r', ' ');
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    // The memo's text: its line breaks are CR LF.
    std::string Lines()
    {
        std::string text;
        for (const char c : Text()) {
            if (c == '\r') continue;
            if (c == '\n') text += '\r';
            text += c;
        }
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

TPropVals Values(Script& script)
{
    TPropVals values;
    values.PropName = script.Line();
    values.PropTypeName = script.Line();
    const std::uint8_t form = script.Byte();
    // Accessors that name the storage field are common in real units and rare by chance.
    values.ReadSpec = (form & 1) ? ShortString("F") + values.PropName.View() : ShortString(script.Line());
    values.WriteSpec = (form & 2) ? ShortString("F") + values.PropName.View() : ShortString(script.Line());
    values.DefaultValue = script.Line();
    values.IsPublished = (form & 4) != 0;
    return values;
}

// ---- The plain model of the list ----------------------------------------------------------------

// Folded here, not through the names code under test, so that a fault there shows.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Folded(std::string_view text)
{
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
    return folded;
}

bool SameValues(const TPropVals& a, const TPropVals& b)
{
    return a.PropName.View() == b.PropName.View() && a.PropTypeName.View() == b.PropTypeName.View() &&
        a.ReadSpec.View() == b.ReadSpec.View() && a.WriteSpec.View() == b.WriteSpec.View() &&
        a.DefaultValue.View() == b.DefaultValue.View() && a.IsPublished == b.IsPublished;
}

struct ModelEntry {
    std::string label;
    TPropVals values;
};

class ListModel {
public:
    std::optional<int> Find(std::string_view name) const
    {
        const std::string key = Folded(name.substr(0, Short));
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (Folded(entries_[i].label) == key) return static_cast<int>(i);
        return std::nullopt;
    }

    int AddOrReplace(const TPropVals& values)
    {
        if (const auto found = Find(values.PropName)) {
            entries_[static_cast<std::size_t>(*found)].values = values;
            return *found;
        }
        const std::string key = Folded(values.PropName);
        std::size_t place = 0;
        while (place < entries_.size() && Folded(entries_[place].label) < key) ++place;
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(place), {values.PropName.Str(), values});
        return static_cast<int>(place);
    }

    void ReplaceIfPresent(const TPropVals& values)
    {
        if (const auto found = Find(values.PropName)) entries_[static_cast<std::size_t>(*found)].values = values;
    }

    void RemoveAt(std::optional<int> position)
    {
        if (position && *position >= 0 && *position < static_cast<int>(entries_.size()))
            entries_.erase(entries_.begin() + *position);
    }

    void Clear() { entries_.clear(); }

    void CheckAgainst(const PropertyList& list) const
    {
        if (list.Count() != static_cast<int>(entries_.size())) Fail("count differs from the model", entries_.size());
        for (int i = 0; i < list.Count(); ++i) {
            const PropertyEntry& entry = list.EntryAt(i);
            const ModelEntry& expected = entries_[static_cast<std::size_t>(i)];
            if (entry.Label.View() != expected.label) Fail("label differs from the model", static_cast<std::size_t>(i));
            if (!SameValues(entry.Values, expected.values))
                Fail("record differs from the model", static_cast<std::size_t>(i));
            if (i > 0 && !(Folded(list.EntryAt(i - 1).Label) < Folded(entry.Label)))
                Fail("labels not strictly ascending", static_cast<std::size_t>(i));
        }
    }

private:
    std::vector<ModelEntry> entries_;
};

std::optional<int> Position(Script& script, int count)
{
    const std::uint8_t chosen = script.Byte();
    if (chosen == 0xFF) return std::nullopt;
    // Mostly an entry, sometimes just outside the list.
    return static_cast<int>(chosen % static_cast<unsigned>(count + 3)) - 1;
}

void RunOperation(Script& script, PropertyList& list, ListModel& model)
{
    switch (script.Byte() % 8) {
    case 0:
    case 1:
    case 2: {
        const TPropVals values = Values(script);
        const int position = list.AddOrReplace(values);
        if (position != model.AddOrReplace(values)) Fail("AddOrReplace gave another position", position);
        break;
    }
    case 3:
    case 4: {
        const TPropVals values = Values(script);
        list.ReplaceIfPresent(values);
        model.ReplaceIfPresent(values);
        break;
    }
    case 5: {
        const auto position = Position(script, list.Count());
        list.RemoveAt(position);
        model.RemoveAt(position);
        break;
    }
    case 6: {
        // A name as the caller has it, possibly longer than a short text.
        const std::string name = script.Line();
        if (list.FindByName(name) != model.Find(name)) Fail("FindByName differs from the model", name.size());
        break;
    }
    case 7:
        // Rarely: a clear throws away all the script built.
        if (script.Byte() == 0x7F) {
            list.Clear();
            model.Clear();
        }
        break;
    }
    model.CheckAgainst(list);
}

// ---- The written unit ---------------------------------------------------------------------------

std::string UnitDirectory()
{
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    }
    std::string directory = base + "/unit-fuzz.XXXXXX";
    if (::mkdtemp(directory.data()) == nullptr) Fail("no temporary directory");
    return directory;
}

// A file name of the script's choosing inside a directory of our own.
std::string UnitPath(std::string name)
{
    static const std::string directory = UnitDirectory();
    static std::string lastPath;
    static const bool cleanUp = [] {
        std::atexit([] {
            if (!lastPath.empty()) ::unlink(lastPath.c_str());
            ::rmdir(directory.c_str());
        });
        return true;
    }();
    (void)cleanUp;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    name.resize(std::min<std::size_t>(name.size(), 250));
    if (name.empty() || name == "." || name == "..") name = "UNIT.PAS";
    if (!lastPath.empty()) ::unlink(lastPath.c_str());
    lastPath = directory + "/" + name;
    return lastPath;
}

std::string FileBytes(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("the unit is not there");
    char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

std::vector<std::string_view> Rows(std::string_view text)
{
    std::vector<std::string_view> rows;
    for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
        rows.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    if (!text.empty()) Fail("bytes after the last line end", text.size());
    return rows;
}

std::size_t Count(std::string_view text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

bool NamesField(std::string_view accessor, std::string_view name)
{
    return accessor == ("F" + std::string(name)).substr(0, Short);
}

std::size_t FindRow(const std::vector<std::string_view>& rows, std::size_t from, std::string_view row)
{
    const auto found = std::find(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end(), row);
    if (found == rows.end()) Fail("a fixed row is missing", from);
    return static_cast<std::size_t>(found - rows.begin());
}

void CheckUnit(const std::string& path, const ComponentDefinition& definition)
{
    const std::string unit = FileBytes(path);
    if (!unit.starts_with("Unit ") || !unit.ends_with("\r\n\nend.\r\n")) Fail("unit does not begin or end as it must");
    const std::vector<std::string_view> rows = Rows(unit);

    const std::string_view unitName = UnitNameOf(path);
    const std::string commentRow = ("{" + definition.Comment.Str() + "}\n").substr(0, Short);
    const bool hasComment = !definition.Comment.Empty();
    std::size_t expectedRows = 23;
    std::size_t loneLineFeeds = 9 + (5 + unitName.size() + 2 <= Short ? 1 : 0);
    if (hasComment) {
        expectedRows += 1 + Count(commentRow, "\r\n");
        loneLineFeeds += commentRow.ends_with("}\n") ? 1 : 0;
    }
    std::size_t published = 0;
    std::size_t defaults = 0;
    const PropertyList& list = definition.Properties;
    for (int i = 0; i < list.Count(); ++i) {
        const TPropVals& p = list.EntryAt(i).Values;
        const std::size_t accessors = (!p.ReadSpec.Empty() && !NamesField(p.ReadSpec, p.PropName) ? 1 : 0) +
            (!p.WriteSpec.Empty() && !NamesField(p.WriteSpec, p.PropName) ? 1 : 0);
        expectedRows += 2 + (p.DefaultValue.Empty() ? 0 : 1) + 5 * accessors;
        loneLineFeeds += accessors;
        published += p.IsPublished ? 1 : 0;
        defaults += p.DefaultValue.Empty() ? 0 : 1;
    }
    if (rows.size() != expectedRows) Fail("rows other than the layout's", rows.size());
    const std::size_t lineFeeds = Count(unit, "\n") - Count(unit, "\r\n");
    if (lineFeeds != loneLineFeeds) Fail("lone LF bytes other than the layout's", lineFeeds);

    // The comment's rows come first, so the fixed rows are found behind them.
    const std::size_t interface = FindRow(rows, hasComment ? 2 + Count(commentRow, "\r\n") : 1, "interface\n");
    const std::size_t privateRow = FindRow(rows, interface, "private");
    const std::size_t publicRow = FindRow(rows, privateRow, "\npublic");
    std::size_t fields = 0;
    for (std::size_t i = privateRow + 1; i < publicRow; ++i)
        if (rows[i].starts_with("  F")) ++fields;
        else if (!rows[i].starts_with("  function ") && !rows[i].starts_with("  procedure "))
            Fail("a row in the private section that is no field or accessor", i);
    if (fields != static_cast<std::size_t>(list.Count())) Fail("field rows other than the properties", fields);
    const std::size_t publishedRow = FindRow(rows, publicRow, "\npublished");
    const std::size_t endRow = FindRow(rows, publishedRow, "end;");
    const std::size_t properties = static_cast<std::size_t>(list.Count());
    if (publishedRow - publicRow - 2 != properties - published) Fail("public declarations", publishedRow - publicRow);
    if (endRow - publishedRow - 1 != published) Fail("published declarations", endRow - publishedRow);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool declaration = i > publicRow + 1 && i < endRow && i != publishedRow;
        if (!declaration && rows[i].size() > Short) Fail("a row longer than 255 bytes", i);
        if (declaration &&
            !(rows[i].starts_with("  property ") && rows[i].ends_with(";") && rows[i].size() <= 4 * Short + 1))
            Fail("a property declaration not as its pieces make it", i);
    }
    const std::size_t inherited = FindRow(rows, endRow, "  inherited Create(AOwner);");
    const std::size_t yourCode = FindRow(rows, inherited, "  { your code here }");
    if (yourCode - inherited - 1 != defaults) Fail("default rows other than the defaults", yourCode - inherited);
}

}  // namespace
}  // namespace torwick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace torwick;
    Script script(data, size);
    const std::string path = UnitPath(script.Line());
    ComponentDefinition definition;
    definition.ClassName = script.Line();
    definition.BaseClass = script.Line();
    definition.PalettePage = script.Line();
    definition.Comment = script.Lines();
    ListModel model;
    while (!script.Ended()) RunOperation(script, definition.Properties, model);
    WriteComponentUnit(path, definition);
    CheckUnit(path, definition);
    return 0;
}
