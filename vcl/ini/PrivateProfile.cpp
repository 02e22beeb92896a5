// The private profile services: the file steps of a read and of a locked replace.

#include "PrivateProfile.h"

#include "FileDescriptor.h"
#include "ProfileLocation.h"
#include "ProfileText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {
namespace {

using posix::FileDescriptor;
using posix::OpenWithoutWaiting;
using posix::ReadOutcome;

bool IsRegularFile(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// The text of a regular file, up to the bound. Anything else is not even opened: opening a
// device may act on it, and reading one may never end.
ReadOutcome ReadRegularFile(const std::string& path, std::string& text)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return ReadOutcome::Failed;
    const FileDescriptor file = OpenWithoutWaiting(path, O_RDONLY);
    if (!file.Valid() || !IsRegularFile(file.Get())) return ReadOutcome::Failed;
    return posix::ReadBounded(file.Get(), text, ProfileFileLimit);
}

// A write reads the file, sets the value in its text and puts the new text in the file's place.
// Each step that follows is there for one of three guarantees:
// - Two windows at once. Two designers may store a pick list at the same moment. Each holds an
//   exclusive lock on the file from its read until its new text stands under the name, so
//   neither writes over keys it has not read. The lock lives on a file that the next write
//   replaces: a writer that waited looks again when the file it locked is no longer the one
//   named, and a first file goes under its name only where no other writer's file stands yet.
// - Links kept. A name that is a symbolic link (into a folder of dotfiles, say) stays one: the
//   file at its end is replaced by a copy made beside that file, or created there.
// - Never torn. The new text goes into a copy that is flushed to the disk before it is renamed
//   over the old file, so that a crash, a full disk or a reader at any moment meets the old
//   file or the new one whole. The copy takes the old file's owner, group and mode first.

// How long a write waits for another writer's lock on one file before it gives up.
constexpr std::chrono::milliseconds ProfileLockWait{2000};

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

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

// The file a write replaces or creates: the one that the name's chain of links leads to, as
// realpath() finds it, or, where that chain leads nowhere yet, the name it ends in. Nothing for
// a loop of links or a chain longer than the system follows, which realpath() refuses (ELOOP)
// also where the chain leads nowhere.
std::optional<std::string> WriteTarget(std::string path)
{
    // realpath() has counted the links read here already; the bound holds only against links that
    // change meanwhile.
    constexpr int MaxLinks = 40;
    for (int followed = 0; followed <= MaxLinks; ++followed) {
        const std::unique_ptr<char, decltype(&std::free)> found(::realpath(path.c_str(), nullptr), &std::free);
        if (found) return std::string(found.get());
        if (errno != ENOENT) return std::nullopt;
        // Nothing stands at the end of the chain: take one more link by hand, if there is one.
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0) return errno == ENOENT || errno == EINVAL ? std::optional(path) : std::nullopt;
        if (static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
        const std::string_view targetName(target, static_cast<std::size_t>(length));
        // A relative target is taken from the link's folder.
        if (targetName.starts_with('/')) path = targetName;
        else path = path.substr(0, path.rfind('/') + 1).append(targetName);
    }
    return std::nullopt;
}

struct LockedFile {
    FileDescriptor file;  // not open when nothing stands under the name yet
    std::string path;     // the file itself, past any symbolic link
    struct stat status {};
};

// Opens and locks the file that the name leads to; only a regular file that this user may write
// is opened. A writer that waited may hold the lock of a file that is no longer the one named:
// it then tries again on the new one, whose holder gets a wait of its own, since the last holder
// has finished. Nothing when the write cannot happen.
std::optional<LockedFile> OpenLocked(const std::string& name)
{
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + ProfileLockWait;
        std::optional<std::string> path = WriteTarget(name);
        if (!path) return std::nullopt;
        LockedFile locked{FileDescriptor(), std::move(*path), {}};
        struct stat named {};
        if (::stat(locked.path.c_str(), &named) != 0) {
            if (errno == ENOENT) return locked;
            return std::nullopt;
        }
        if (!S_ISREG(named.st_mode) || ::access(locked.path.c_str(), W_OK) != 0) return std::nullopt;
        locked.file = OpenWithoutWaiting(locked.path, O_RDONLY);
        if (!locked.file.Valid()) {
            // Replaced or removed between the look and the open: look again.
            if (errno == ENOENT) continue;
            return std::nullopt;
        }
        if (::fstat(locked.file.Get(), &locked.status) != 0 || !S_ISREG(locked.status.st_mode)) return std::nullopt;
        if (!LockExclusive(locked.file.Get(), deadline)) return std::nullopt;
        if (::stat(locked.path.c_str(), &named) == 0) {
            if (named.st_dev == locked.status.st_dev && named.st_ino == locked.status.st_ino) return locked;
        } else if (errno != ENOENT) {
            return std::nullopt;
        }
    }
}

// A new file beside path under a name of its own, as mkostemp makes one, but with the mode that
// the umask leaves of 0666, which every new file of the user gets.
FileDescriptor CreateBeside(const std::string& path, std::string& copyPath)
{
    constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        copyPath = path + ".";
        for (int letter = 0; letter < 6; ++letter) copyPath += Letters[random() % Letters.size()];
        FileDescriptor copy = OpenWithoutWaiting(copyPath, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (copy.Valid() || errno != EEXIST) return copy;
    }
    return {};
}

// Writes the text to a new file beside path and flushes it to the disk. A copy that replaces an
// old file takes its owner, group and permission bits; where they cannot be kept there is no
// copy. Returns the copy's name, or nothing, leaving no copy behind.
std::optional<std::string> WriteCopy(const std::string& path, std::string_view text, const struct stat* old)
{
    std::string copyPath;
    FileDescriptor copy = CreateBeside(path, copyPath);
    if (!copy.Valid()) return std::nullopt;
    bool kept = true;
    if (old != nullptr) {
        struct stat fresh {};
        kept = ::fstat(copy.Get(), &fresh) == 0 &&
            ((fresh.st_uid == old->st_uid && fresh.st_gid == old->st_gid) ||
                ::fchown(copy.Get(), old->st_uid, old->st_gid) == 0) &&
            ::fchmod(copy.Get(), old->st_mode & 07777) == 0;
    }
    if (!kept || posix::WriteAll(copy.Get(), text) != 0 || ::fsync(copy.Get()) != 0 || copy.Close() != 0) {
        ::unlink(copyPath.c_str());
        return std::nullopt;
    }
    return copyPath;
}

// Renames a finished copy over the old file. The rename itself may be lost to a crash, which
// leaves the old file whole.
bool ReplaceFile(const std::string& path, std::string_view text, const struct stat& old)
{
    const std::optional<std::string> copy = WriteCopy(path, text, &old);
    if (!copy) return false;
    if (::rename(copy->c_str(), path.c_str()) != 0) {
        ::unlink(copy->c_str());
        return false;
    }
    return true;
}

enum class Creation { Done, Failed, AlreadyThere };

Creation CreationAfter(int failure) { return failure == EEXIST ? Creation::AlreadyThere : Creation::Failed; }

// Renames the copy under the name unless a file stands there, on a file system that cannot do
// that in one step: under a lock on the folder, which every writer creating a file there takes.
Creation RenameInLockedFolder(const std::string& copy, const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const FileDescriptor locked = OpenWithoutWaiting(folder, O_RDONLY | O_DIRECTORY);
    if (!locked.Valid() || !LockExclusive(locked.Get(), std::chrono::steady_clock::now() + ProfileLockWait))
        return Creation::Failed;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return Creation::AlreadyThere;
    if (errno != ENOENT) return Creation::Failed;
    return ::rename(copy.c_str(), path.c_str()) == 0 ? Creation::Done : Creation::Failed;
}

// Puts the finished copy under the name without replacing what another writer may have put there
// meanwhile: a hard link; else, on a file system without hard links (vfat, some network shares),
// a rename that refuses to replace; else one under the folder's lock.
Creation PutUnderName(const std::string& copy, const std::string& path)
{
    if (::link(copy.c_str(), path.c_str()) == 0) {
        ::unlink(copy.c_str());
        return Creation::Done;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return CreationAfter(errno);
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return Creation::Done;
    if (errno != EINVAL && errno != ENOSYS) return CreationAfter(errno);
    return RenameInLockedFolder(copy, path);
}

// The first file under the name, finished before it stands there.
Creation CreateNewFile(const std::string& path, std::string_view text)
{
    const std::optional<std::string> copy = WriteCopy(path, text, nullptr);
    if (!copy) return Creation::Failed;
    const Creation created = PutUnderName(*copy, path);
    if (created != Creation::Done) ::unlink(copy->c_str());
    return created;
}

}  // namespace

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
    const ProfileLocation location = LocateProfile(fileName);
    if (!location.configDirectory.empty()) MakeDirectories(location.configDirectory);

    // A file that another writer made meanwhile is taken in the next round; one that keeps
    // coming and going under the name (or a file system that says so) does not hold the caller.
    constexpr int MaxRounds = 100;
    for (int round = 0; round < MaxRounds; ++round) {
        const std::optional<LockedFile> current = OpenLocked(location.path);
        if (!current) return false;
        if (current->file.Valid()) {
            std::string text;
            return posix::ReadBounded(current->file.Get(), text, ProfileFileLimit) == ReadOutcome::Whole &&
                ReplaceFile(current->path, SetProfileValue(text, section, key, value), current->status);
        }
        const Creation created = CreateNewFile(current->path, SetProfileValue("", section, key, value));
        // Another writer made the file meanwhile: the value goes into that one.
        if (created != Creation::AlreadyThere) return created == Creation::Done;
    }
    return false;
}

}  // namespace vcl
