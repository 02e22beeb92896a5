#pragma once
// The platform's private profile services: string values in named sections of an INI file,
// each call one complete operation on the file, nothing held open between calls.
//
// A name leads to its file as ProfileLocation.h says; the file's text is read and written as
// ProfileText.h says.

#include "ShortString.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

// Reading hands back at most this many bytes of a value: what a short string holds.
inline constexpr std::size_t ProfileValueLimit = ShortString::MaxLength;

// A profile of pick lists is a few hundred bytes; a file larger than this is no profile of ours.
// Reading looks at its first ProfileFileLimit bytes only, and writing refuses it.
inline constexpr std::size_t ProfileFileLimit = 1024 * 1024;

// The key's value, cut to ProfileValueLimit bytes; defaultValue (cut likewise) when the file
// cannot be read or holds no such section or key. Only a regular file is read (through
// symbolic links); a FIFO, a device or a directory reads as missing, without being opened.
// A read never waits for a writer's lock: writers replace the file whole, so a read sees the
// old file or the new one.
std::string ReadProfileString(
    std::string_view fileName, std::string_view section, std::string_view key, std::string_view defaultValue);

// Sets the key's value, creating the configuration directory of a bare name, the file, the
// section and the key as needed. The file is replaced whole by a finished copy renamed over it,
// under an exclusive lock on the file: neither a crash nor a full disk leaves it torn, a reader
// finds the old file or the new one (for a first file: none, or its whole first text, never an
// empty one), and writers running at once keep each other's keys, also while the first of them
// creates the file, on a file system without hard links too. Its permission bits, owner and
// group are kept. A name that is a symbolic link is followed at each write: the file it leads
// to is replaced (or created, for a link that leads nowhere yet) and the link stays a link.
// The write does not happen when the file is no regular file, is larger than ProfileFileLimit,
// may not be written by this user (access() decides), or stays locked by another writer for
// about 2 s without being replaced.
// Returns false when the write did not happen, in which case the file is as it was.
bool WriteProfileString(
    std::string_view fileName, std::string_view section, std::string_view key, std::string_view value);

}  // namespace vcl
