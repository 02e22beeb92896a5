// The text of a profile file: finding a value and setting one, every other byte kept.

#include "ProfileText.h"

#include "Names.h"

namespace vcl {
namespace {

constexpr std::string_view Blanks = " \t";

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// One line as offsets into the text: [begin, end) is its content, [end, next) its line end.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    bool HasLineEnd() const { return next > end; }
};

Line LineAt(std::string_view text, std::size_t begin)
{
    const std::size_t lineFeed = text.find('\n', begin);
    if (lineFeed == std::string_view::npos) return {begin, text.size(), text.size()};
    const bool crLf = lineFeed > begin && text[lineFeed - 1] == '\r';
    return {begin, crLf ? lineFeed - 1 : lineFeed, lineFeed + 1};
}

enum class LineKind { Other, SectionHeader, KeyLine };

struct LineMeaning {
    LineKind kind = LineKind::Other;
    std::string_view name;       // section or key name
    std::size_t valueBegin = 0;  // offset of the byte after "=", for a key line
};

LineMeaning MeaningOf(std::string_view text, const Line& line)
{
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    const std::size_t first = content.find_first_not_of(Blanks);
    if (first == std::string_view::npos || content[first] == ';') return {};
    if (content[first] == '[') {
        const std::size_t close = content.find(']', first);
        if (close == std::string_view::npos) return {};
        return {LineKind::SectionHeader, TrimBlanks(content.substr(first + 1, close - first - 1)), 0};
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return {};
    return {LineKind::KeyLine, TrimBlanks(content.substr(0, equals)), line.begin + equals + 1};
}

// Where a key stands in the text, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t valueBegin = 0;  // the key's value, when found
    std::size_t valueEnd = 0;
    Line lastLineOfSection;  // its header or last key line, when the section is found
};

KeyPlace LocateKey(std::string_view text, std::string_view section, std::string_view key)
{
    KeyPlace place;
    for (std::size_t at = 0; at < text.size();) {
        const Line line = LineAt(text, at);
        at = line.next;
        const LineMeaning meaning = MeaningOf(text, line);
        if (meaning.kind == LineKind::SectionHeader) {
            // Only the first section of that name counts.
            if (place.sectionFound) break;
            if (SameName(meaning.name, section)) {
                place.sectionFound = true;
                place.lastLineOfSection = line;
            }
        } else if (meaning.kind == LineKind::KeyLine && place.sectionFound) {
            if (SameName(meaning.name, key)) {
                place.keyFound = true;
                place.valueBegin = meaning.valueBegin;
                place.valueEnd = line.end;
                break;
            }
            place.lastLineOfSection = line;
        }
    }
    return place;
}

std::string_view LineEndOf(std::string_view text)
{
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed != std::string_view::npos && lineFeed > 0 && text[lineFeed - 1] == '\r') return "\r\n";
    return "\n";
}

// The line end that closes a last line which has none. After a CR a plain LF would take that CR
// into the line end and so off the line's value; a CR LF leaves it where it was.
std::string_view ClosingLineEnd(std::string_view line, std::string_view lineEnd)
{
    return line.ends_with('\r') ? std::string_view("\r\n") : lineEnd;
}

bool EndsInBlankLine(std::string_view text)
{
    if (!text.ends_with('\n')) return false;
    text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    return text.empty() || text.ends_with('\n');
}

// The UTF-8 byte-order mark many editors put first: no part of the first line, kept on writing.
std::string_view ByteOrderMarkOf(std::string_view text)
{
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    return text.starts_with(Mark) ? Mark : std::string_view();
}

// The text, without a byte-order mark, with key in section set to value.
std::string SetValueInText(
    std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const KeyPlace place = LocateKey(text, section, key);
    const std::string_view lineEnd = LineEndOf(text);
    std::string result(text);
    if (place.keyFound) {
        result.replace(place.valueBegin, place.valueEnd - place.valueBegin, value);
        return result;
    }

    std::string keyLine;
    keyLine.append(key).append("=").append(value).append(lineEnd);
    if (place.sectionFound) {
        const Line& anchor = place.lastLineOfSection;
        // Only the text's last line lacks a line end.
        if (!anchor.HasLineEnd()) keyLine.insert(0, ClosingLineEnd(text, lineEnd));
        result.insert(anchor.next, keyLine);
        return result;
    }

    if (!text.empty()) {
        if (!result.ends_with('\n')) result.append(ClosingLineEnd(result, lineEnd));
        if (!EndsInBlankLine(result)) result.append(lineEnd);
    }
    result.append("[").append(section).append("]").append(lineEnd).append(keyLine);
    return result;
}

}  // namespace

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    text.remove_prefix(ByteOrderMarkOf(text).size());
    const KeyPlace place = LocateKey(text, section, key);
    if (!place.keyFound) return std::nullopt;
    return text.substr(place.valueBegin, place.valueEnd - place.valueBegin);
}

std::string SetProfileValue(
    std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view mark = ByteOrderMarkOf(text);
    return std::string(mark).append(SetValueInText(text.substr(mark.size()), section, key, value));
}

}  // namespace vcl
