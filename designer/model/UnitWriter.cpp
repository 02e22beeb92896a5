#include "UnitWriter.h"

#include "TextFile.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

namespace torwick {

namespace {

// A lone line feed that some fixed pieces carry; it is not completed to CR LF.
constexpr char LF[] = "\n";
constexpr char LineEnd[] = "\r\n";

// Writes rows, each composed straight into the file's buffer and cut at 255 bytes like any
// short text. The room is looked at once for a group of rows (MakeRoom), not for each row; a
// group of more rows than it made room for stops a checked build. The writer keeps its own
// place in the buffer.
class RowWriter {
public:
    // The most a row takes: a short text and its line end.
    static constexpr std::size_t RowBytes = ShortString::MaxLength + 2;

    explicit RowWriter(vcl::TextFileWriter& file) : file_(file) {}

    // Room for the next `rows` rows, each counted as a whole row, a piece too.
    void MakeRoom(std::size_t rows)
    {
        covered_ = rows;
        const std::size_t length = rows * RowBytes;
        if (static_cast<std::size_t>(end_ - at_) >= length) return;
        file_.Commit(static_cast<std::size_t>(at_ - begin_));
        const std::span<char> room = file_.Room(length);
        begin_ = at_ = room.data();
        end_ = room.data() + room.size();
    }

    template <typename... Pieces> void Row(const Pieces&... pieces) { at_ = Copy(Compose(View(pieces)...), LineEnd); }

    // A part of a row, cut on its own; the row goes on with the next part.
    template <typename... Pieces> void Piece(const Pieces&... pieces) { at_ = Compose(View(pieces)...); }

    void Close()
    {
        file_.Commit(static_cast<std::size_t>(at_ - begin_));
        file_.Close();
    }

private:
    // Values are read once, before any byte is written (a byte written may be any object's).
    template <std::size_t Bytes> static const char (&View(const char (&fixed)[Bytes]))[Bytes] { return fixed; }
    static std::string_view View(std::string_view value) { return value; }

    // A text that fits whole, as nearly every one does, is copied without a check per piece.
    // Gives the end of what was composed.
    template <typename... Pieces> char* Compose(const Pieces&... pieces)
    {
        assert(covered_ > 0 && "more rows than MakeRoom made room for");
        --covered_;
        if ((Size(pieces) + ...) > ShortString::MaxLength) return ComposeCut(at_, pieces...);
        char* at = at_;
        ((at = Copy(at, pieces)), ...);
        return at;
    }

    template <typename... Pieces> static char* ComposeCut(char* window, const Pieces&... pieces)
    {
        std::size_t length = 0;
        (Put(window, length, pieces), ...);
        return window + length;
    }

    // Fixed texts keep their length known to the compiler, which then copies them inline.
    template <std::size_t Bytes> static constexpr std::size_t Size(const char (&)[Bytes]) { return Bytes - 1; }
    static std::size_t Size(std::string_view value) { return value.size(); }

    template <std::size_t Bytes> static char* Copy(char* at, const char (&fixed)[Bytes])
    {
        std::memcpy(at, fixed, Bytes - 1);
        return at + (Bytes - 1);
    }
    // Values are mostly a few bytes long: copied in words, the last one overlapping the one
    // before, they cost less than a call to memcpy each.
    static char* Copy(char* at, std::string_view value)
    {
        const char* from = value.data();
        const std::size_t size = value.size();
        if (size >= 8) {
            for (std::size_t done = 0; done + 8 < size; done += 8) std::memcpy(at + done, from + done, 8);
            std::memcpy(at + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(at, from, 4);
            std::memcpy(at + size - 4, from + size - 4, 4);
        } else if (size > 0) {
            at[0] = from[0];
            at[size / 2] = from[size / 2];
            at[size - 1] = from[size - 1];
        }
        return at + size;
    }

    static void Put(char* window, std::size_t& length, std::string_view value)
    {
        const std::size_t taken = std::min(value.size(), ShortString::MaxLength - length);
        std::memcpy(window + length, value.data(), taken);
        length += taken;
    }

    vcl::TextFileWriter& file_;
    char* begin_ = nullptr;  // of the room taken from the file's buffer
    char* at_ = nullptr;
    char* end_ = nullptr;
    std::size_t covered_ = 0;  // rows and pieces the room still holds
};

// Equal bytes, compared in words as RowWriter copies them: the names compared are short, and
// a call to memcmp would cost more than the comparison.
bool SameBytes(const char* a, const char* b, std::size_t size)
{
    const auto word = [](const char* at, std::size_t bytes) {
        std::uint64_t value = 0;
        std::memcpy(&value, at, bytes);
        return value;
    };
    if (size >= 8) {
        for (std::size_t done = 0; done + 8 < size; done += 8)
            if (word(a + done, 8) != word(b + done, 8)) return false;
        return word(a + size - 8, 8) == word(b + size - 8, 8);
    }
    if (size >= 4) return word(a, 4) == word(b, 4) && word(a + size - 4, 4) == word(b + size - 4, 4);
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// An accessor is a method unless it names the storage field "F" + name (cut at
// 255 bytes like any composed text), letter case included.
bool NamesTheField(std::string_view accessor, std::string_view name)
{
    const std::size_t fieldLength = std::min(name.size() + 1, ShortString::MaxLength);
    return accessor.size() == fieldLength && accessor[0] == 'F' &&
        SameBytes(accessor.data() + 1, name.data(), fieldLength - 1);
}

bool NeedsReader(const TPropVals& property)
{
    return !property.ReadSpec.Empty() && !NamesTheField(property.ReadSpec, property.PropName);
}

bool NeedsWriter(const TPropVals& property)
{
    return !property.WriteSpec.Empty() && !NamesTheField(property.WriteSpec, property.PropName);
}

// Each part has its own limit of 255 bytes, so a long type name cannot push out the read or write
// clause. A declaration can thus reach 4 * 255 + 1 bytes before its line end, which the closing
// Row adds.
void WriteDeclaration(RowWriter& out, const TPropVals& property)
{
    out.Piece("  property ", property.PropName, " : ", property.PropTypeName);
    if (!property.ReadSpec.Empty()) out.Piece(" read ", property.ReadSpec);
    if (!property.WriteSpec.Empty()) out.Piece(" write ", property.WriteSpec);
    if (!property.DefaultValue.Empty()) out.Piece(" default ", property.DefaultValue);
    out.Row(";");
}

// At most four pieces and the row they end.
constexpr std::size_t DeclarationRows = 5;

// Visits every property in list order, with room for `rows` rows made before each.
template <typename Visit> void ForEachProperty(RowWriter& out, const PropertyList& list, std::size_t rows, Visit visit)
{
    for (const PropertyEntry& entry : list.Entries()) {
        out.MakeRoom(rows);
        visit(entry.Values);
    }
}

}  // namespace

// The result points into path and is valid only as long as its characters are. "out/NEW1.PAS"
// gives "NEW1", "a.b.pas" gives "a", and a name without a dot stays whole.
std::string_view UnitNameOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\:");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    return name.substr(0, name.find('.'));
}

void WriteComponentUnit(const std::string& path, const ComponentHeader& header, const PropertyList& properties)
{
    vcl::TextFileWriter file(path);
    RowWriter out(file);
    const ShortString& name = header.ClassName;

    out.MakeRoom(8);
    out.Row("Unit ", UnitNameOf(path), ";", LF);
    if (!header.Comment.Empty()) out.Row("{", header.Comment, "}", LF);
    out.Row("interface", LF);
    out.Row("uses SysUtils, WinTypes, WinProcs, Messages, Classes,");
    out.Row("     Graphics, Controls, Forms, Dialogs, StdCtrls;", LF);
    out.Row("type");
    out.Row(name, "= class(", header.BaseClass, ")");
    out.Row("private");
    ForEachProperty(
        out, properties, 1, [&](const TPropVals& p) { out.Row("  F", p.PropName, ":", p.PropTypeName, ";"); });
    ForEachProperty(out, properties, 2, [&](const TPropVals& p) {
        if (NeedsReader(p)) out.Row("  function ", p.ReadSpec, " : ", p.PropTypeName, ";");
        if (NeedsWriter(p)) out.Row("  procedure ", p.WriteSpec, "( const Value : ", p.PropTypeName, ");");
    });
    out.MakeRoom(2);
    out.Row(LF, "public");
    out.Row("  constructor Create(AOwner : TComponent); override;");
    ForEachProperty(out, properties, DeclarationRows, [&](const TPropVals& p) {
        if (!p.IsPublished) WriteDeclaration(out, p);
    });
    out.MakeRoom(1);
    out.Row(LF, "published");
    ForEachProperty(out, properties, DeclarationRows, [&](const TPropVals& p) {
        if (p.IsPublished) WriteDeclaration(out, p);
    });
    out.MakeRoom(10);
    out.Row("end;");
    out.Row(LF, "procedure Register;", LF);
    out.Row("implementation");
    out.Row(LF, "procedure Register;");
    out.Row("begin");
    out.Row("  RegisterComponents('", header.PalettePage, "',[", name, "]);");
    out.Row("end;");
    out.Row(LF, "constructor ", name, ".Create(AOwner:TComponent);");
    out.Row("begin");
    out.Row("  inherited Create(AOwner);");
    ForEachProperty(out, properties, 1, [&](const TPropVals& p) {
        if (!p.DefaultValue.Empty()) out.Row("   ", p.PropName, ":=", p.DefaultValue, ";");
    });
    out.MakeRoom(2);
    out.Row("  { your code here }");
    out.Row("end;");
    ForEachProperty(out, properties, 8, [&](const TPropVals& p) {
        if (NeedsReader(p)) {
            out.Row(LF, "function ", name, ".", p.ReadSpec, " : ", p.PropTypeName, ";");
            out.Row("begin");
            out.Row("  result:=F", p.PropName, ";");
            out.Row("end;");
        }
        if (NeedsWriter(p)) {
            out.Row(LF, "procedure ", name, ".", p.WriteSpec, "(const Value : ", p.PropTypeName, ");");
            out.Row("begin");
            out.Row("  F", p.PropName, ":=Value;");
            out.Row("end;");
        }
    });
    out.MakeRoom(1);
    out.Row(LF, "end.");
    out.Close();
}

}  // namespace torwick
