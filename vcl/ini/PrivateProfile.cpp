#include "PrivateProfile.h"

#include "Names.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vcl {
namespace {

// How long a write waits for another writer's lock on one file before it gives up.
constexpr std::chrono::milliseconds ProfileLockWait{2000};

// ---------------------------------------------------------------------------------------------
// The text of a profile file
// ---------------------------------------------------------------------------------------------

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

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// ---------------------------------------------------------------------------------------------
// Where a profile file lives
// ---------------------------------------------------------------------------------------------

bool IsBareName(std::string_view fileName) { return fileName.find('/') == std::string_view::npos; }

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

std::string ConfigDirectory()
{
    // A relative or empty XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
    return HomeDirectory() + "/.config";
}

// Creates the missing directories of the path, each with mode 0700. Failures are left for the
// open that follows to report, which also covers a "directory" that is a regular file.
void MakeDirectories(const std::string& directory)
{
    for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
         slash = directory.find('/', slash + 1)) {
        ::mkdir(directory.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(directory.c_str(), 0700);
}

// ---------------------------------------------------------------------------------------------
// File steps: each returns false on failure and leaves no descriptor behind
// ---------------------------------------------------------------------------------------------

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    bool Valid() const { return fd_ >= 0; }
    int Get() const { return fd_; }

    // close() is not retried on EINTR: the descriptor is gone either way.
    bool Close()
    {
        if (fd_ < 0) return true;
        return ::close(std::exchange(fd_, -1)) == 0;
    }

private:
    int fd_ = -1;
};

// O_NONBLOCK: an open never waits, as it would for a FIFO without a writer; O_NOCTTY: a
// terminal named so never becomes ours.
FileDescriptor OpenFile(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

bool IsRegularFile(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

enum class ReadOutcome { Failed, Whole, Cut };

// Reads at most ProfileFileLimit bytes; Cut when the file holds more.
ReadOutcome ReadBounded(int fd, std::string& text)
{
    char buffer[16 * 1024];
    for (;;) {
        const std::size_t room = ProfileFileLimit - text.size();
        // One byte past the bound tells a file of exactly the bound from a larger one.
        const std::size_t wanted = room == 0 ? 1 : std::min(room, sizeof buffer);
        const ssize_t got = ::read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadOutcome::Failed;
        if (got == 0) return ReadOutcome::Whole;
        if (room == 0) return ReadOutcome::Cut;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The text of a regular file, up to the bound. Anything else is not even opened: opening a
// device may act on it, and reading one may never end.
ReadOutcome ReadRegularFile(const std::string& path, std::string& text)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return ReadOutcome::Failed;
    const FileDescriptor file = OpenFile(path, O_RDONLY);
    if (!file.Valid() || !IsRegularFile(file.Get())) return ReadOutcome::Failed;
    return ReadBounded(file.Get(), text);
}

bool WriteWhole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        // A device that takes nothing and reports no error is full.
        if (put <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Polls rather than blocks, so that a lock nobody releases cannot hold the caller for ever.
bool LockExclusive(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
}

// The name a write goes to: the path with the symbolic links at its end followed, also a last one
// that leads nowhere yet. Nothing for a loop of links or a link that cannot be read.
std::optional<std::string> FollowLinks(std::string path)
{
    // As many links in a row as the kernel follows.
    constexpr int MaxLinks = 40;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
        const std::string_view targetName(target, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (targetName.starts_with('/') || slash == std::string::npos) path = targetName;
        else path = path.substr(0, slash + 1).append(targetName);
    }
    return std::nullopt;
}

struct LockedFile {
    FileDescriptor file;
    std::string path;  // the file itself, past any symbolic link
    struct stat status {};
    bool created = false;  // it did not exist before this write
};

// Opens the file that the name leads to, creating it empty when missing, and locks it. Only a
// regular file within the bound that this user may write is opened. The lock lives on the file
// itself, and every write renames a new file over the name, so a writer that waited may hold the
// lock of a file that is no longer the one named: it then tries again on the new one, whose holder
// gets a wait of its own, since the last holder has finished.
LockedFile OpenLocked(const std::string& name)
{
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + ProfileLockWait;
        const std::optional<std::string> path = FollowLinks(name);
        if (!path) return {};
        LockedFile locked{FileDescriptor(), *path, {}, false};
        struct stat named {};
        if (::stat(path->c_str(), &named) == 0) {
            if (!S_ISREG(named.st_mode) || static_cast<std::uintmax_t>(named.st_size) > ProfileFileLimit ||
                ::access(path->c_str(), W_OK) != 0) {
                return {};
            }
            locked.file = OpenFile(*path, O_RDONLY);
        } else if (errno == ENOENT) {
            locked.file = OpenFile(*path, O_RDONLY | O_CREAT | O_EXCL, 0666);
            locked.created = true;
            if (!locked.file.Valid() && errno == EEXIST) continue;
        } else {
            return {};
        }
        if (!locked.file.Valid()) {
            // Replaced or removed between the look and the open: look again.
            if (errno == ENOENT && !locked.created) continue;
            return {};
        }
        if (::fstat(locked.file.Get(), &locked.status) != 0 || !S_ISREG(locked.status.st_mode)) return {};
        if (!LockExclusive(locked.file.Get(), deadline)) return {};
        if (::stat(path->c_str(), &named) == 0) {
            if (named.st_dev == locked.status.st_dev && named.st_ino == locked.status.st_ino) return locked;
        } else if (errno != ENOENT) {
            return {};
        }
    }
}

// Writes the text to a new file beside the old one and renames it over the old name: readers
// see the old file or the new one whole. The copy is flushed to the disk before the rename, so
// a crash cannot leave a short file under the name; the rename itself may be lost to a crash,
// which leaves the old file whole. The copy takes the old file's owner, group and permission
// bits; where they cannot be kept, the file is not replaced.
bool ReplaceFile(const std::string& path, std::string_view text, const struct stat& old)
{
    std::string copyPath = path + ".XXXXXX";
    FileDescriptor copy(::mkostemp(copyPath.data(), O_CLOEXEC));
    if (!copy.Valid()) return false;
    struct stat fresh {};
    const bool ownerKept = ::fstat(copy.Get(), &fresh) == 0 &&
        ((fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid) ||
            ::fchown(copy.Get(), old.st_uid, old.st_gid) == 0);
    const bool written = ownerKept && ::fchmod(copy.Get(), old.st_mode & 07777) == 0 && WriteWhole(copy.Get(), text) &&
        ::fsync(copy.Get()) == 0 && copy.Close();
    if (!written || ::rename(copyPath.c_str(), path.c_str()) != 0) {
        ::unlink(copyPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The services
// ---------------------------------------------------------------------------------------------

std::string ProfilePath(std::string_view fileName)
{
    if (!IsBareName(fileName)) return std::string(fileName);
    return ConfigDirectory() + "/" + std::string(fileName);
}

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

std::string ReadProfileString(
    std::string_view fileName, std::string_view section, std::string_view key, std::string_view defaultValue)
{
    std::string_view value = defaultValue;
    std::string text;
    if (ReadRegularFile(ProfilePath(fileName), text) != ReadOutcome::Failed) {
        if (const auto found = FindProfileValue(text, section, key)) value = *found;
    }
    return std::string(value.substr(0, ProfileValueLimit));
}

bool WriteProfileString(
    std::string_view fileName, std::string_view section, std::string_view key, std::string_view value)
{
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return false;
    const std::string name = ProfilePath(fileName);
    if (IsBareName(fileName)) MakeDirectories(name.substr(0, name.rfind('/')));

    // The lock is held from the read until the new file stands under the name.
    const LockedFile current = OpenLocked(name);
    if (!current.file.Valid()) return false;
    std::string text;
    const bool replaced = ReadBounded(current.file.Get(), text) == ReadOutcome::Whole &&
        ReplaceFile(current.path, SetProfileValue(text, section, key, value), current.status);
    // A failed first write leaves no empty file behind; the lock keeps others off it meanwhile.
    if (!replaced && current.created) ::unlink(current.path.c_str());
    return replaced;
}

}  // namespace vcl
