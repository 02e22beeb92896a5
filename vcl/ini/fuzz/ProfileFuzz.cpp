// The private-profile services over a file of arbitrary bytes. The input is the section,
// the key and the value to write, each ended by a NUL byte, then the file's bytes (an
// input with fewer than three NULs is all file, written as "Lists", "classes" and a
// value of pick-list entries). What must hold:
// - every value a plain reading of the file rules finds is what the services read (and
//   the read of one key through the file is that value cut at 255 bytes, or the default);
// - a write whose section, key or value holds a line break fails and leaves the file as
//   it was;
// - any other write keeps every byte of the file outside the one value: an existing value
//   is replaced in place, a new key or section is one run of bytes put in;
// - for a section and key the file can hold (see StorableNames), a read after the write
//   gives the value written, cut at 255, and every other key keeps its value.

#include "PrivateProfile.h"
#include "ProfileText.h"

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

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view DefaultValue = "(default)";
// Larger files are not what a profile holds; the services may refuse to write them.
constexpr std::size_t FileLimit = 64 * 1024;

[[noreturn]] void Fail(const char* what, std::string_view section, std::string_view key)
{
    std::fprintf(stderr, "profile: %s (section [%.*s], key [%.*s])\n", what, static_cast<int>(section.size()),
        section.data(), static_cast<int>(key.size()), key.data());
    std::abort();
}

// ---- A plain reading of the file rules, line by line --------------------------------------------

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Folded here, not through the names code under test, so that a fault there shows.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

struct FoundKey {
    std::string section;
    std::string key;
    std::size_t valueBegin;
    std::size_t valueEnd;
};

// Every key that a read can reach: in the first section of its name, the first of its name.
std::vector<FoundKey> ReachableKeys(std::string_view text)
{
    std::vector<FoundKey> keys;
    std::vector<std::string> sectionsSeen;
    std::optional<std::string> section;  // none before the first header, or in a repeated one
    std::size_t at = text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    while (at < text.size()) {
        std::size_t lineFeed = text.find('\n', at);
        if (lineFeed == std::string_view::npos) lineFeed = text.size();
        std::size_t end = lineFeed;
        if (lineFeed < text.size() && end > at && text[end - 1] == '\r') --end;
        const std::string_view line = text.substr(at, end - at);
        const std::size_t lineBegin = at;
        at = lineFeed + 1;

        const std::string_view content = Trim(line);
        if (content.empty() || content[0] == ';') continue;
        if (content[0] == '[') {
            const std::size_t close = content.find(']');
            if (close == std::string_view::npos) continue;
            const std::string name(Trim(content.substr(1, close - 1)));
            bool repeated = false;
            for (const std::string& seen : sectionsSeen) repeated = repeated || Same(seen, name);
            sectionsSeen.push_back(name);
            section = repeated ? std::nullopt : std::optional<std::string>(name);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !section) continue;
        const std::string key(Trim(line.substr(0, equals)));
        bool repeated = false;
        for (const FoundKey& found : keys)
            repeated = repeated || (Same(found.section, *section) && Same(found.key, key));
        if (!repeated) keys.push_back({*section, key, lineBegin + equals + 1, end});
    }
    return keys;
}

// The value of a key among the reachable keys of the text.
std::optional<std::string_view> ValueAmong(
    const std::vector<FoundKey>& keys, std::string_view text, std::string_view section, std::string_view key)
{
    for (const FoundKey& found : keys)
        if (Same(found.section, section) && Same(found.key, key))
            return text.substr(found.valueBegin, found.valueEnd - found.valueBegin);
    return std::nullopt;
}

std::optional<std::string_view> ModelValue(std::string_view text, std::string_view section, std::string_view key)
{
    return ValueAmong(ReachableKeys(text), text, section, key);
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool HasBlankAtAnEnd(std::string_view text) { return !text.empty() && Trim(text).size() != text.size(); }

// Names that come back from a line as they went in: no blank at either end; a section
// without "]", a key without "=" that does not begin like a comment or a header.
bool StorableNames(std::string_view section, std::string_view key)
{
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HasBlankAtAnEnd(section) || HasBlankAtAnEnd(key))
        return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
    return !key.starts_with(';') && !key.starts_with('[');
}

// ---- The file the services work on --------------------------------------------------------------

std::string TemporaryDirectory()
{
    // Shared memory when there is some: the services flush every write to the disk.
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    }
    std::string directory = base + "/profile-fuzz.XXXXXX";
    if (::mkdtemp(directory.data()) == nullptr) Fail("no temporary directory", {}, {});
    return directory;
}

const std::string& ProfileFile()
{
    static const std::string directory = TemporaryDirectory();
    static const std::string file = directory + "/fuzz.ini";
    static const bool cleanUp = [] {
        std::atexit([] {
            ::unlink(file.c_str());
            ::rmdir(directory.c_str());
        });
        return true;
    }();
    (void)cleanUp;
    return file;
}

void PutFile(const std::string& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot create the file", {}, {});
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !written) Fail("cannot write the file", {}, {});
}

std::string FileBytes(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("the file is gone", {}, {});
    char buffer[16 * 1024];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// ---- The checks ---------------------------------------------------------------------------------

std::string Cut(std::string_view value) { return std::string(value.substr(0, vcl::ProfileValueLimit)); }

void CheckReads(std::string_view text)
{
    for (const FoundKey& found : ReachableKeys(text)) {
        const auto value = vcl::FindProfileValue(text, found.section, found.key);
        if (!value || *value != text.substr(found.valueBegin, found.valueEnd - found.valueBegin))
            Fail("a value read differs from the file's", found.section, found.key);
    }
}

void CheckReadOfFile(const std::string& path, std::string_view text, std::string_view section, std::string_view key)
{
    const auto expected = ModelValue(text, section, key);
    const std::string read = vcl::ReadProfileString(path, section, key, DefaultValue);
    if (read != Cut(expected.value_or(DefaultValue))) Fail("the file read gives another value", section, key);
}

// The new text is the old one with one run of bytes put in.
bool IsOneInsertion(std::string_view before, std::string_view after)
{
    if (after.size() <= before.size()) return false;
    std::size_t prefix = 0;
    while (prefix < before.size() && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return prefix + suffix == before.size();
}

void CheckWrite(std::string_view before, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string& path = ProfileFile();
    const bool written = vcl::WriteProfileString(path, section, key, value);
    const std::string after = FileBytes(path);
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) {
        if (written) Fail("a line break was written", section, key);
    }
    if (!written) {
        if (after != before) Fail("a failed write changed the file", section, key);
        if (StorableNames(section, key) && !HoldsLineBreak(value)) Fail("a write failed", section, key);
        return;
    }

    const auto old = ModelValue(before, section, key);
    if (old) {
        const std::size_t begin = static_cast<std::size_t>(old->data() - before.data());
        const std::string expected =
            std::string(before.substr(0, begin)).append(value).append(before.substr(begin + old->size()));
        if (after != expected) Fail("a replaced value changed other bytes", section, key);
    } else if (!IsOneInsertion(before, after)) {
        Fail("a new key changed bytes of the file", section, key);
    }
    if (!StorableNames(section, key)) return;

    CheckReads(after);
    const std::vector<FoundKey> afterKeys = ReachableKeys(after);
    if (ValueAmong(afterKeys, after, section, key) != value) Fail("the value written is not read back", section, key);
    CheckReadOfFile(path, after, section, key);
    for (const FoundKey& other : ReachableKeys(before)) {
        if (Same(other.section, section) && Same(other.key, key)) continue;
        const std::string_view was = before.substr(other.valueBegin, other.valueEnd - other.valueBegin);
        if (ValueAmong(afterKeys, after, other.section, other.key) != was)
            Fail("another key changed its value", other.section, other.key);
    }
}

struct Input {
    std::string_view section = "Lists";
    std::string_view key = "classes";
    std::string_view value = "TComponent|TControl|TMyBase|";
    std::string_view file;
};

Input Parse(std::string_view data)
{
    Input input;
    const std::size_t first = data.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : data.find('\0', first + 1);
    const std::size_t third = second == std::string_view::npos ? second : data.find('\0', second + 1);
    if (third == std::string_view::npos) {
        input.file = data;
        return input;
    }
    input.section = data.substr(0, first);
    input.key = data.substr(first + 1, second - first - 1);
    input.value = data.substr(second + 1, third - second - 1);
    input.file = data.substr(third + 1);
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FileLimit) return 0;
    const Input input = Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckReads(input.file);
    PutFile(ProfileFile(), input.file);
    CheckReadOfFile(ProfileFile(), input.file, input.section, input.key);
    CheckWrite(input.file, input.section, input.key, input.value);
    return 0;
}
