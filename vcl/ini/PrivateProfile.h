#pragma once
// The platform's private profile services: string values in named sections of an INI file,
// each call one complete operation on the file, nothing held open between calls.
//
// How a file is read:
// - A UTF-8 byte-order mark (EF BB BF) at the very start is no part of the first line.
// - A line ends at LF; a CR right before the LF belongs to the line end. Both CR LF and LF
//   files are read, also mixed, and a last line without a line end counts as a line.
// - A line whose first non-blank byte is ";" is a comment. Blanks are space and tab.
// - A line whose first non-blank byte is "[" and that holds a "]" starts a section; its name
//   is what stands between the "[" and the first "]", without blanks around it. Whatever
//   follows the "]" is ignored.
// - Any other line that holds an "=" is a key line: the key is what stands before the first
//   "=", without blanks around it; the value is every byte after that "=" up to the line end,
//   taken as it stands: no blank is trimmed and nothing is unquoted or unescaped, so what is
//   written is what is read back.
// - Lines before the first section belong to no section and are never found.
// - Section and key names match when they agree once "a" to "z" are taken as "A" to "Z".
// - Where a section name or a key name comes twice, the first one wins, both for reading
//   and for replacing; the later ones are kept as they are.
// - Other lines (blank lines, stray text) are kept and otherwise ignored.
//
// How a file is written: every byte other than the value being set stays as it was, a
// byte-order mark included.
// - An existing key gets its value replaced in place, between its "=" and its line end.
// - A new key goes into the section's first occurrence as the line key "=" value, right
//   after the section's last key line (or its header when it has none), so comments and
//   blank lines ahead of the next section stay with that section.
// - A new section goes at the end of the file as the line "[" name "]" followed by the key's
//   line, with one blank line before it when the file is not empty and does not already end
//   in a blank line.
// - New lines end in CR LF when the file's first line end is CR LF, else in LF.
// - A section, key or value that holds a CR or an LF cannot be stored on one line and makes
//   the write fail; the file stays as it was.

#include "ShortString.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// Reading hands back at most this many bytes of a value: what a short string holds.
inline constexpr std::size_t ProfileValueLimit = ShortString::MaxLength;

// A profile of pick lists is a few hundred bytes; a file larger than this is no profile of ours.
// Reading looks at its first ProfileFileLimit bytes only, and writing refuses it.
inline constexpr std::size_t ProfileFileLimit = 1024 * 1024;

// Where the profile file of this name lives. A bare name (no "/") lives in the user's
// configuration directory: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
// A name with a directory part is used as it stands.
std::string ProfilePath(std::string_view fileName);

// The value of key in section within the text of a profile file, when the key is there.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The text with key in section set to value, as the write rules above describe.
std::string SetProfileValue(
    std::string_view text, std::string_view section, std::string_view key, std::string_view value);

// The key's value, cut to ProfileValueLimit bytes; defaultValue (cut likewise) when the file
// cannot be read or holds no such section or key. Only a regular file is read (through
// symbolic links); a FIFO, a device or a directory reads as missing, without being opened.
// A read never waits for a writer's lock: writers replace the file whole, so a read sees the
// old file or the new one.
std::string ReadProfileString(
    std::string_view fileName, std::string_view section, std::string_view key, std::string_view defaultValue);

// Sets the key's value, creating the configuration directory (mode 0700), the file, the section
// and the key as needed. The file is replaced as a whole by renaming a finished copy over it,
// under an exclusive lock on the file, so neither a crash nor a full disk leaves it torn and
// writers running at once do not lose each other's keys, also while the first of them creates
// the file, on a file system without hard links too; its permission bits, owner and group are
// kept. A new file comes under its name only finished, so that a reader finds no file or its
// whole first text, never an empty one. A name that is a symbolic link is followed at each write: the file it leads to is
// replaced (or created, for a link that leads nowhere yet) and the link stays a link.
// The write does not happen when the file is no regular file, is larger than ProfileFileLimit,
// may not be written by this user (access() decides), or stays locked by another writer for
// about 2 s without being replaced.
// Returns false when the write did not happen, in which case the file is as it was.
bool WriteProfileString(
    std::string_view fileName, std::string_view section, std::string_view key, std::string_view value);

}  // namespace vcl
