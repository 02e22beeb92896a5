#include "Inicombo.h"

#include "IniFile.h"
#include "Names.h"
#include "Windows1252Text.h"

#include <string>
#include <string_view>
#include <vector>

TIniCombo::TIniCombo(QWidget* parent) : vcl::TComboBox(parent), Separator('|')
{
    SetMaxLength(vcl::ShortString::MaxLength);
}

void TIniCombo::Loaded()
{
    vcl::TComboBox::Loaded();
    if (!Filename.Empty()) LoadItems();
}

void TIniCombo::LoadItems()
{
    const std::string value = vcl::TIniFile(Filename.Str()).ReadString(Section, Item, "");
    // An empty value keeps the list as it is: that is how the built-in list serves.
    if (value.empty()) return;
    // An entry too long to be stored stays listed for this run, so that the
    // box can show it again after ComboExit instead of an empty text.
    std::vector<vcl::ShortString> unstored;
    for (int index = 0; index < Items().Count(); ++index)
        if (Items()[index].Length() + 1 > vcl::ShortString::MaxLength) unstored.push_back(Items()[index]);
    SetText("");
    Items().Clear();
    std::string_view rest = value;
    for (std::size_t end; (end = rest.find(Separator)) != std::string_view::npos; rest.remove_prefix(end + 1))
        Items().Add(rest.substr(0, end));
    if (!rest.empty()) Items().Add(rest);
    for (const vcl::ShortString& entry : unstored) Items().Add(entry);
    SetItemIndex(-1);
}

void TIniCombo::SaveItems()
{
    // The value holds at most 255 bytes. The oldest entries give way first, so
    // the newest one is always kept; an entry that cannot fit even alone is left out.
    std::vector<vcl::ShortString> kept;
    std::size_t length = 0;
    for (int index = Items().Count() - 1; index >= 0; --index) {
        vcl::ShortString entry = Items()[index];
        const std::size_t size = entry.Length() + 1;
        if (size > vcl::ShortString::MaxLength) continue;
        if (length + size > vcl::ShortString::MaxLength) break;
        length += size;
        kept.push_back(std::move(entry));
    }
    std::string value;
    for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) (value += entry->View()) += Separator;
    vcl::TIniFile(Filename.Str()).WriteString(Section, Item, value);
}

int TIniCombo::IndexOf(std::string_view text)
{
    for (int index = 0; index < Items().Count(); ++index)
        if (vcl::SameName(Items()[index], text)) return index;
    return -1;
}

QString TIniCombo::FilenameText() const { return vcl::DecodeWindows1252(Filename); }
void TIniCombo::SetFilenameText(const QString& text) { Filename = vcl::EncodeWindows1252(text); }
QString TIniCombo::SectionText() const { return vcl::DecodeWindows1252(Section); }
void TIniCombo::SetSectionText(const QString& text) { Section = vcl::EncodeWindows1252(text); }
QString TIniCombo::ItemText() const { return vcl::DecodeWindows1252(Item); }
void TIniCombo::SetItemText(const QString& text) { Item = vcl::EncodeWindows1252(text); }
