#pragma once
// The text of a profile file, without the file system: finding a value and setting one.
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
// - A section, key or value that holds a CR or an LF cannot be stored on one line, so
//   WriteProfileString refuses it and the file stays as it was.

#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// The value of key in section within the text of a profile file, when the key is there.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The text with key in section set to value, as the write rules above describe.
std::string SetProfileValue(
    std::string_view text, std::string_view section, std::string_view key, std::string_view value);

}  // namespace vcl
