#include "UnitWriter.h"

#include "TextFile.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace torwick {

namespace {

// A lone line feed that some fixed pieces carry; it is not completed to CR LF.
constexpr char LF[] = "\n";
constexpr char LineEnd[] = "\r\n";

// Writes rows, each composed straight into the file's buffer in a window of a short text's
// size, and so cut at 255 bytes. The writer keeps its own place in the buffer, so that a row
// costs one look at the room left.
class RowWriter {
public:
    explicit RowWriter(vcl::TextFileWriter& file) : file_(file) {}

    template <typename... Pieces> void Row(const Pieces&... pieces)
    {
        char* const at = Compose(Window(ShortString::MaxLength + Size(LineEnd)), pieces...);
        at_ = Copy(at, LineEnd);
    }

    // A part of a row, cut on its own; the row goes on with the next part.
    template <typename... Pieces> void Piece(const Pieces&... pieces)
    {
        at_ = Compose(Window(ShortString::MaxLength), pieces...);
    }

    void Close()
    {
        file_.Commit(static_cast<std::size_t>(at_ - begin_));
        file_.Close();
    }

private:
    char* Window(std::size_t length)
    {
        if (static_cast<std::size_t>(end_ - at_) < length) {
            file_.Commit(static_cast<std::size_t>(at_ - begin_));
            const std::span<char> room = file_.Room(length);
            begin_ = at_ = room.data();
            end_ = room.data() + room.size();
        }
        return at_;
    }

    // A text that fits whole, as nearly every one does, is copied without a check per piece.
    // Gives the end of what was composed.
    template <typename... Pieces> static char* Compose(char* window, const Pieces&... pieces)
    {
        if ((Size(pieces) + ...) > ShortString::MaxLength) return ComposeCut(window, pieces...);
        char* at = window;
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
    char* begin_ = nullptr;  // of the window taken from the file's buffer
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// An accessor is a method unless it names the storage field "F" + name (cut at
// 255 bytes like any composed text), letter case included.
bool NamesTheField(std::string_view accessor, std::string_view name)
{
    const std::size_t fieldLength = std::min(name.size() + 1, ShortString::MaxLength);
    return accessor.size() == fieldLength && accessor[0] == 'F' &&
        accessor.substr(1) == name.substr(0, fieldLength - 1);
}

bool NeedsReader(const TPropVals& property)
{
    return !property.ReadSpec.Empty() && !NamesTheField(property.ReadSpec, property.PropName);
}

bool NeedsWriter(const TPropVals& property)
{
    return !property.WriteSpec.Empty() && !NamesTheField(property.WriteSpec, property.PropName);
}

void WriteDeclaration(RowWriter& out, const TPropVals& property)
{
    out.Piece("  property ", property.PropName, " : ", property.PropTypeName);
    if (!property.ReadSpec.Empty()) out.Piece(" read ", property.ReadSpec);
    if (!property.WriteSpec.Empty()) out.Piece(" write ", property.WriteSpec);
    if (!property.DefaultValue.Empty()) out.Piece(" default ", property.DefaultValue);
    out.Row(";");
}

template <typename Visit> void ForEachProperty(const PropertyList& list, Visit visit)
{
    for (const PropertyEntry& entry : list.Entries()) visit(entry.Values);
}

}  // namespace

std::string_view UnitNameOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\:");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    return name.substr(0, name.find('.'));
}

void WriteComponentUnit(const std::string& path, const ComponentDefinition& definition)
{
    vcl::TextFileWriter file(path);
    RowWriter out(file);
    const ShortString& name = definition.ClassName;
    const PropertyList& properties = definition.Properties;

    out.Row("Unit ", UnitNameOf(path), ";", LF);
    if (!definition.Comment.Empty()) out.Row("{", definition.Comment, "}", LF);
    out.Row("interface", LF);
    out.Row("uses SysUtils, WinTypes, WinProcs, Messages, Classes,");
    out.Row("     Graphics, Controls, Forms, Dialogs, StdCtrls;", LF);
    out.Row("type");
    out.Row(name, "= class(", definition.BaseClass, ")");
    out.Row("private");
    ForEachProperty(properties, [&](const TPropVals& p) { out.Row("  F", p.PropName, ":", p.PropTypeName, ";"); });
    ForEachProperty(properties, [&](const TPropVals& p) {
        if (NeedsReader(p)) out.Row("  function ", p.ReadSpec, " : ", p.PropTypeName, ";");
        if (NeedsWriter(p)) out.Row("  procedure ", p.WriteSpec, "( const Value : ", p.PropTypeName, ");");
    });
    out.Row(LF, "public");
    out.Row("  constructor Create(AOwner : TComponent); override;");
    ForEachProperty(properties, [&](const TPropVals& p) {
        if (!p.IsPublished) WriteDeclaration(out, p);
    });
    out.Row(LF, "published");
    ForEachProperty(properties, [&](const TPropVals& p) {
        if (p.IsPublished) WriteDeclaration(out, p);
    });
    out.Row("end;");
    out.Row(LF, "procedure Register;", LF);
    out.Row("implementation");
    out.Row(LF, "procedure Register;");
    out.Row("begin");
    out.Row("  RegisterComponents('", definition.PalettePage, "',[", name, "]);");
    out.Row("end;");
    out.Row(LF, "constructor ", name, ".Create(AOwner:TComponent);");
    out.Row("begin");
    out.Row("  inherited Create(AOwner);");
    ForEachProperty(properties, [&](const TPropVals& p) {
        if (!p.DefaultValue.Empty()) out.Row("   ", p.PropName, ":=", p.DefaultValue, ";");
    });
    out.Row("  { your code here }");
    out.Row("end;");
    ForEachProperty(properties, [&](const TPropVals& p) {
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
    out.Row(LF, "end.");
    out.Close();
}

}  // namespace torwick
