// Reading and rewriting the text of a profile file, without the file system.

#include "ProfileText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using vcl::FindProfileValue;
using vcl::SetProfileValue;

// One lookup and its expected result. The rows fill the fields by position, so a new or moved
// field means changing each row of the table. The views point at string literals, which live as
// long as the program, so nothing has to own the text.
struct FindCase {
    // Printed when the check fails; since one loop runs all rows, it is what tells which row went
    // wrong.
    const char* what;
    std::string_view text;
    std::string_view section;
    std::string_view key;
    // std::nullopt means the key was not found, which differs from a key found with nothing after
    // its "=": "classes=" expects "", while a lone "[Lists" header without "]" expects
    // std::nullopt.
    std::optional<std::string_view> value;
};

// Rows differ from the plain one in one respect where possible, so a failure points at one parsing
// rule. In "later section of that name unseen" the first [Lists] holds only "a", and the search
// ends there although a second [Lists] has "classes". When adding rows with bytes such as \xe4,
// note that a hex escape swallows every hex digit after it; here "=", "[" or the closing quote
// ends it.
const FindCase findCases[] = {
    {"plain", "[Lists]\nclasses=A|B|\n", "Lists", "classes", "A|B|"},
    {"names in any ASCII case", "[lists]\nCLASSES=x\n", "LISTS", "Classes", "x"},
    {"only a to z fold", "[Lists]\nk\xe4=x\n", "Lists", "K\xc4", std::nullopt},
    {"other bytes match exactly", "[Lists]\nk\xe4=x\n", "Lists", "K\xe4", "x"},
    {"blanks around names", "  [ Lists ]  \n \t classes \t=x\n", "Lists", "classes", "x"},
    {"value as it stands", "[Lists]\nclasses= A | \"B\" \n", "Lists", "classes", " A | \"B\" "},
    {"value holding =", "[Lists]\nk=a=b\n", "Lists", "k", "a=b"},
    {"empty value", "[Lists]\nclasses=\n", "Lists", "classes", ""},
    {"CR LF line ends", "[Lists]\r\nclasses=x\r\n", "Lists", "classes", "x"},
    {"last line without line end", "[Lists]\nclasses=x", "Lists", "classes", "x"},
    {"lone CR is a byte", "[Lists]\nclasses=x\ry\n", "Lists", "classes", "x\ry"},
    {"text after the header's ]", "[Lists] ; note\nclasses=x\n", "Lists", "classes", "x"},
    {"name up to the first ]", "[Lists]x]\nclasses=x\n", "Lists", "classes", "x"},
    {"header without ] starts nothing", "[Lists\nclasses=x\n", "Lists", "classes", std::nullopt},
    {"comment", "[Lists]\n ;classes=x\n", "Lists", "classes", std::nullopt},
    {"line without =", "[Lists]\nclasses\nclasses=y\n", "Lists", "classes", "y"},
    {"key before any section", "classes=x\n[Lists]\n", "Lists", "classes", std::nullopt},
    {"key of another section", "[Other]\nclasses=x\n[Lists]\n", "Lists", "classes", std::nullopt},
    {"first of two keys", "[Lists]\nclasses=1\nCLASSES=2\n", "Lists", "classes", "1"},
    {"first of two sections", "[Lists]\nclasses=1\n[Lists]\nclasses=2\n", "Lists", "classes", "1"},
    {"later section of that name unseen", "[Lists]\na=1\n[Lists]\nclasses=2\n", "Lists", "classes", std::nullopt},
    {"empty text", "", "Lists", "classes", std::nullopt},
    {"key of blanks only", "[Lists]\n \t =x\nclasses=y\n", "Lists", "", "x"},
    {"section name of blanks only", "[ \t ]\nclasses=x\n", "", "classes", "x"},
    {"byte-order mark before the first line", "\xEF\xBB\xBF[Lists]\r\nclasses=x\r\n", "Lists", "classes", "x"},
    {"byte-order mark elsewhere is a byte", "\n\xEF\xBB\xBF[Lists]\nclasses=x\n", "Lists", "classes", std::nullopt},
    {"byte-order mark alone", "\xEF\xBB\xBF", "Lists", "classes", std::nullopt},
};

TEST(ProfileText, FindsValues)
{
    for (const FindCase& c : findCases) EXPECT_EQ(FindProfileValue(c.text, c.section, c.key), c.value) << c.what;
}

// One write: the text before it, the value to set, and the complete text expected afterwards.
struct SetCase {
    const char* what;
    std::string_view before;
    std::string_view section;
    std::string_view key;
    // Not optional, unlike the value in FindCase: setting "" keeps the key and leaves "classes=",
    // it does not remove the line.
    std::string_view value;
    // The whole text, not just the changed line, so that lost blanks, comments or line ends
    // elsewhere also show up as a mismatch.
    std::string_view after;
};

// Added lines take the line end that comes first in the text, or LF if there is none: ";
// c\nk=v\r\n" gets LF although its last line ends in CR LF. A new key goes straight after the
// section's last key, or after the header if it has none, so the blank line and "; about Other"
// stay with the next section. A new section is set off by one blank line, unless the text is
// empty, is just a byte-order mark, or already ends in a blank line.
const SetCase setCases[] = {
    {"empty file", "", "Lists", "classes", "A|", "[Lists]\nclasses=A|\n"},
    {"replace in place", "[Lists]\nclasses=old\nGroups=g\n", "Lists", "classes", "new",
        "[Lists]\nclasses=new\nGroups=g\n"},
    {"replace keeps the key's spelling and blanks", "[LISTS]\n  Classes =old\n", "Lists", "classes", "new",
        "[LISTS]\n  Classes =new\n"},
    {"replace with empty", "[Lists]\nclasses=x\n", "Lists", "classes", "", "[Lists]\nclasses=\n"},
    {"replace in CR LF file", "[Lists]\r\nclasses=longer\r\nTypes=t\r\n", "Lists", "classes", "x",
        "[Lists]\r\nclasses=x\r\nTypes=t\r\n"},
    {"replace on last line without line end", "[Lists]\nclasses=old", "Lists", "classes", "new",
        "[Lists]\nclasses=new"},
    {"new key after the section's last key", "[Lists]\nclasses=c\n\n; about Other\n[Other]\nk=v\n", "Lists", "Groups",
        "g", "[Lists]\nclasses=c\nGroups=g\n\n; about Other\n[Other]\nk=v\n"},
    {"new key in a section without keys", "[Lists]\n[Other]\n", "Lists", "Groups", "g", "[Lists]\nGroups=g\n[Other]\n"},
    {"new key after a last line without line end", "[Lists]\nclasses=c", "Lists", "Groups", "g",
        "[Lists]\nclasses=c\nGroups=g\n"},
    {"new key in CR LF file", "[Lists]\r\nclasses=c\r\n", "Lists", "Groups", "g",
        "[Lists]\r\nclasses=c\r\nGroups=g\r\n"},
    {"new key goes before a comment that looks like it", "[Lists]\n;classes=old\n", "Lists", "classes", "A|",
        "[Lists]\nclasses=A|\n;classes=old\n"},
    {"new key in the first of two sections", "[Lists]\na=1\n[lists]\nb=2\n", "Lists", "Groups", "g",
        "[Lists]\na=1\nGroups=g\n[lists]\nb=2\n"},
    {"replace in the first of two sections", "[Lists]\nclasses=1\n[Lists]\nclasses=2\n", "Lists", "classes", "x",
        "[Lists]\nclasses=x\n[Lists]\nclasses=2\n"},
    {"new section after a blank line", "[Other]\nk=v\n", "Lists", "classes", "A|",
        "[Other]\nk=v\n\n[Lists]\nclasses=A|\n"},
    {"new section after a last line without line end", "[Other]\nk=v", "Lists", "classes", "A|",
        "[Other]\nk=v\n\n[Lists]\nclasses=A|\n"},
    // The lone CR is part of the value; a plain LF after it would turn the pair into a line end.
    {"new section after a last line ending in a lone CR", "[Other]\nk=v\r", "Lists", "classes", "A|",
        "[Other]\nk=v\r\r\n\n[Lists]\nclasses=A|\n"},
    {"new key after a last line ending in a lone CR", "[Lists]\nclasses=c\r", "Lists", "Groups", "g",
        "[Lists]\nclasses=c\r\r\nGroups=g\n"},
    {"new section after a file ending in a blank line", "[Other]\nk=v\n\n", "Lists", "classes", "A|",
        "[Other]\nk=v\n\n[Lists]\nclasses=A|\n"},
    {"new section in CR LF file", "; c\r\n", "Lists", "classes", "A|", "; c\r\n\r\n[Lists]\r\nclasses=A|\r\n"},
    {"first line end decides", "; c\nk=v\r\n", "Lists", "classes", "A|", "; c\nk=v\r\n\n[Lists]\nclasses=A|\n"},
    {"key before any section is not the key", "classes=top\n", "Lists", "classes", "A|",
        "classes=top\n\n[Lists]\nclasses=A|\n"},
    {"replace after a byte-order mark", "\xEF\xBB\xBF[Lists]\r\nclasses=old\r\n", "Lists", "classes", "A|",
        "\xEF\xBB\xBF[Lists]\r\nclasses=A|\r\n"},
    {"new key after a byte-order mark", "\xEF\xBB\xBF[Lists]\n", "Lists", "Types", "t",
        "\xEF\xBB\xBF[Lists]\nTypes=t\n"},
    {"new section after a byte-order mark alone", "\xEF\xBB\xBF", "Lists", "classes", "A|",
        "\xEF\xBB\xBF[Lists]\nclasses=A|\n"},
    {"new section after a byte-order mark and a blank line", "\xEF\xBB\xBF\r\n", "Lists", "classes", "A|",
        "\xEF\xBB\xBF\r\n[Lists]\r\nclasses=A|\r\n"},
    {"new section after a byte-order mark and a section", "\xEF\xBB\xBF[Other]\nk=v\n", "Lists", "classes", "A|",
        "\xEF\xBB\xBF[Other]\nk=v\n\n[Lists]\nclasses=A|\n"},
};

// Checks the written text byte for byte and then reads the value back, so the two functions are
// held to the same idea of which section and key count.
TEST(ProfileText, SetsValuesKeepingEveryOtherByte)
{
    for (const SetCase& c : setCases) {
        // Kept in a named string because both checks below use it, and the lookup needs its
        // characters to stay alive while the result is compared.
        const std::string after = SetProfileValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.what;
        // With "[Lists]\nclasses=1\n[Lists]\nclasses=2\n" and the value "x", the lookup must
        // return "x" from the first section, not "2". It also covers a value appended after a lone
        // CR, which must not be cut short or joined to the line before.
        EXPECT_EQ(FindProfileValue(after, c.section, c.key), c.value) << c.what;
    }
}

}  // namespace
