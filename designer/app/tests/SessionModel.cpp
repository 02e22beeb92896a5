#include "SessionModel.h"

#include <algorithm>
#include <cctype>

namespace {

// Rows in the order of Control.
const ControlFacts ControlTable[ControlCount] = {
    {"no control", Kind::None, ""},
    {"CName", Kind::Edit, "Enter the new component name here"},
    {"CBase", Kind::Combo, "Select the base class for the new component"},
    {"CGroup", Kind::Combo, "Select the toolbar group where you want to install the component"},
    {"CComment", Kind::Memo, "Enter a comment (don't use {})"},
    {"CProp", Kind::Edit, "Enter a property name"},
    {"PType", Kind::Combo, "Select the type for the current property"},
    {"PRead", Kind::Edit, "Enter a field name, a read function, or leave blank for a write-only property"},
    {"PWrite", Kind::Edit, "Enter a field name, a write function, or leave blank for a read-only property"},
    {"PDefault", Kind::Edit, "Enter the default value (for ordinal and small set types only)"},
    {"BPublish", Kind::Radio, "Select for a published property (available at design time)"},
    {"BPublic", Kind::Radio, "Select to create a public (run-time) property"},
    {"PAdd", Kind::Button, "Press to add the property to the list"},
    {"PRemove", Kind::Button, "Press to remove the highlighted property"},
    {"PBox", Kind::List, "These properties are in your new component"},
};

const std::vector<std::string> BuiltInClasses = {"TComponent", "TControl", "TGraphicControl", "TWinControl",
    "TCustomComboBox", "TCustomControl", "TButtonControl", "TScrollBar", "TScrollingWinControl", "TForm",
    "TCustomListBox", "TCustomEdit", "TComboBox"};
const std::vector<std::string> BuiltInGroups = {
    "Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""};
const std::vector<std::string> BuiltInTypes = {"Boolean", "String", "TObject", "Integer", "TFontName", "TFontProperty",
    "Float", "TClass", "TMethod", "TComponent", "TColor", "Char"};

constexpr std::size_t ShortTextLength = 255;
constexpr char Separator = '|';
constexpr const char* LineEnd = "\r\n";

std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

std::string Joined(const std::vector<std::string>& entries)
{
    std::string value;
    for (const std::string& entry : entries) value += entry + Separator;
    return value;
}

std::vector<std::string> Split(std::string value)
{
    std::vector<std::string> entries;
    for (auto at = value.find(Separator); at != std::string::npos; at = value.find(Separator)) {
        entries.push_back(value.substr(0, at));
        value.erase(0, at + 1);
    }
    if (!value.empty()) entries.push_back(value);
    return entries;
}

bool IsTextBox(Control control)
{
    const Kind kind = Facts(control).kind;
    return kind == Kind::Edit || kind == Kind::Combo || kind == Kind::Memo;
}

}  // namespace

const ControlFacts& Facts(Control control) { return ControlTable[static_cast<std::size_t>(control)]; }

std::ostream& operator<<(std::ostream& out, Control control) { return out << Facts(control).name; }

const std::vector<Control> TabOrder = {Control::CName, Control::CBase, Control::CGroup, Control::CComment,
    Control::CProp, Control::PType, Control::PRead, Control::PWrite, Control::PDefault, Control::BPublish,
    Control::BPublic, Control::PAdd, Control::PRemove, Control::PBox};

std::ostream& operator<<(std::ostream& out, const Property& p)
{
    return out << "{" << p.name << ", " << p.type << ", " << p.read << ", " << p.write << ", " << p.defaultValue << ", "
               << (p.published ? "published" : "public") << "}";
}

bool SameName(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }

std::string FileNamePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The window after start-up: the lists built in (no torwick.ini yet), the definition reset.
SessionModel::SessionModel()
{
    for (Control control : {Control::CName, Control::CBase, Control::CGroup, Control::CComment})
        enabled[static_cast<std::size_t>(control)] = true;
    classes.entries = BuiltInClasses;
    groups.entries = BuiltInGroups;
    types.entries = BuiltInTypes;
    ResetComponent();
    focus = Control::CName;
}

PickList& SessionModel::ListOf(Control combo)
{
    return combo == Control::CBase ? classes : combo == Control::CGroup ? groups : types;
}

const PickList& SessionModel::ListOf(Control combo) const
{
    return combo == Control::CBase ? classes : combo == Control::CGroup ? groups : types;
}

// ---- The user's input ---------------------------------------------------------------------------

void SessionModel::Insert(const std::string& typed)
{
    if (!IsTextBox(focus)) return;
    std::string text = typed;
    if (focus == Control::CComment) {
        // The memo keeps its lines apart with CR LF.
        for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.replace(at, 1, LineEnd);
    } else {
        // A one-line box keeps what comes before the first line break.
        text = text.substr(0, text.find_first_of("\r\n"));
    }
    TextState& box = Box(focus);
    const std::size_t from = std::min(box.caret, box.anchor);
    const std::size_t to = std::max(box.caret, box.anchor);
    if (text.empty() && from == to) return;
    const std::string before = box.text;
    box.text.replace(from, to - from, text);
    box.caret = box.anchor = from + text.size();
    // A box raises its change event when its text changes: not for a selection typed over by the same text.
    if (box.text != before) TextChanged(focus);
}

void SessionModel::Erase()
{
    if (!IsTextBox(focus)) return;
    TextState& box = Box(focus);
    std::size_t from = std::min(box.caret, box.anchor);
    const std::size_t to = std::max(box.caret, box.anchor);
    if (from == to) {
        if (from == 0) return;
        from -= (from >= 2 && box.text.compare(from - 2, 2, LineEnd) == 0) ? 2 : 1;
    }
    box.text.erase(from, to - from);
    box.caret = box.anchor = from;
    TextChanged(focus);
}

void SessionModel::CaretHome()
{
    TextState& box = Box(focus);
    std::size_t home = 0;
    if (focus == Control::CComment && box.caret > 0) {
        const auto lineEnd = box.text.rfind(LineEnd, box.caret - 1);
        if (lineEnd != std::string::npos && lineEnd + 2 <= box.caret) home = lineEnd + 2;
    }
    box.caret = box.anchor = home;
}

void SessionModel::CaretEnd()
{
    TextState& box = Box(focus);
    std::size_t end = box.text.size();
    if (focus == Control::CComment) end = std::min(end, box.text.find(LineEnd, box.caret));
    box.caret = box.anchor = end;
}

void SessionModel::MoveFocus(Control to, Arrival how)
{
    const Control from = focus;
    focus = to;
    // Leaving a history combo box updates its list.
    if (from != to && Facts(from).kind == Kind::Combo) ComboExit(from);
    const Kind kind = Facts(to).kind;
    TextState& box = Box(to);
    if (how == Arrival::Click && IsTextBox(to)) box.caret = box.anchor = box.text.size();
    if (how == Arrival::Tab && (kind == Kind::Edit || kind == Kind::Combo)) {
        box.anchor = 0;
        box.caret = box.text.size();
    }
}

void SessionModel::Tab(bool forward)
{
    const auto isStop = [this](Control control) {
        if (!Enabled(control)) return false;
        const bool radio = Facts(control).kind == Kind::Radio;
        return !radio || control == TabStopOfThePair();
    };
    const auto count = static_cast<std::ptrdiff_t>(TabOrder.size());
    const auto here = std::find(TabOrder.begin(), TabOrder.end(), focus);
    std::ptrdiff_t at = here == TabOrder.end() ? (forward ? -1 : count) : here - TabOrder.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        at = ((forward ? at + 1 : at - 1) + count) % count;
        if (isStop(TabOrder[static_cast<std::size_t>(at)])) {
            MoveFocus(TabOrder[static_cast<std::size_t>(at)], Arrival::Tab);
            return;
        }
    }
}

void SessionModel::Enter()
{
    if (focus == Control::None) return;
    if (focus == Control::CComment) Insert("\n");
    else if (focus == Control::PRemove) PRemoveClick();
    else if (Enabled(Control::PAdd)) PAddClick();
}

void SessionModel::CheckByUser(Control button)
{
    MoveFocus(button, Arrival::Click);
    Check(button);
}

void SessionModel::SelectEntryByUser(std::size_t position)
{
    selection = position;
    PBoxClick();
}

void SessionModel::CtrlDelete()
{
    if (Facts(focus).kind == Kind::Combo) ComboKey(focus);
}

// ---- The window's handlers and routines ---------------------------------------------------------

void SessionModel::SetText(Control control, const std::string& text)
{
    TextState& box = Box(control);
    const bool edit = Facts(control).kind == Kind::Edit;
    // An edit box takes a text equal to its own as no change; the others take it anew.
    if (edit && box.text == text) return;
    const bool changed = box.text != text;
    box.text = text;
    box.caret = box.anchor = text.size();
    // Only an edit box raises its change event for a text set by a handler.
    if (edit && changed) TextChanged(control);
}

void SessionModel::TextChanged(Control control)
{
    switch (control) {
    case Control::CName:
        CNameChange();
        break;
    case Control::CProp:
        CPropChange();
        break;
    case Control::PType:
    case Control::PRead:
    case Control::PWrite:
    case Control::PDefault:
        PChange();
        break;
    default:
        break;
    }
}

void SessionModel::SetEnabled(Control control, bool flag)
{
    enabled[static_cast<std::size_t>(control)] = flag;
    // The focus goes nowhere when its control is disabled.
    if (!flag && focus == control) focus = Control::None;
}

void SessionModel::Check(Control button)
{
    const bool toPublished = button == Control::BPublish;
    if (published == toPublished) return;
    published = toPublished;
    PChange();
}

void SessionModel::CNameChange()
{
    const bool named = !Text(Control::CName).empty();
    SetEnabled(Control::CProp, named);
    SetEnabled(Control::PBox, named);
}

void SessionModel::CPropChange()
{
    const bool named = !Text(Control::CProp).empty();
    for (Control control : {Control::PType, Control::PRead, Control::PWrite, Control::PDefault, Control::BPublish,
             Control::BPublic, Control::PAdd})
        SetEnabled(control, named);
    if (loadingEntry_) return;
    const std::string field = ("F" + Text(Control::CProp)).substr(0, ShortTextLength);
    SetText(Control::PRead, field);
    SetText(Control::PWrite, field);
    SetText(Control::PDefault, "");
}

void SessionModel::PChange()
{
    if (loadingEntry_) return;
    const Property values = ReadPropertyControls();
    if (const auto position = FindByName(values.name)) entries[*position].values = values;
}

void SessionModel::PAddClick()
{
    const Property values = ReadPropertyControls();
    std::size_t position = 0;
    if (const auto found = FindByName(values.name)) {
        position = *found;
        entries[position].values = values;
    } else {
        const std::string key = Folded(values.name);
        while (position < entries.size() && Folded(entries[position].label) < key) ++position;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), Entry{values.name, values});
    }
    selection = position;
    PBoxClick();
    if (!Enabled(Control::CProp)) {
        reports.push_back("Cannot focus a disabled or invisible window.");
        return;
    }
    MoveFocus(Control::CProp, Arrival::Program);
    TextState& name = Box(Control::CProp);
    name.anchor = 0;
    name.caret = name.text.size();
}

void SessionModel::PBoxClick()
{
    if (!selection) {
        SetEnabled(Control::PRemove, false);
        return;
    }
    const Property values = entries[*selection].values;
    loadingEntry_ = true;
    SetText(Control::CProp, values.name);
    SetText(Control::PType, values.type);
    SetText(Control::PRead, values.read);
    SetText(Control::PWrite, values.write);
    SetText(Control::PDefault, values.defaultValue);
    Check(values.published ? Control::BPublish : Control::BPublic);
    loadingEntry_ = false;
    SetEnabled(Control::PRemove, true);
}

void SessionModel::PRemoveClick()
{
    if (selection) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*selection));
        selection.reset();
    }
    SetText(Control::CProp, "");
    SetText(Control::PRead, "");
    SetText(Control::PWrite, "");
    SetText(Control::PDefault, "");
    PBoxClick();
}

void SessionModel::ResetComponent()
{
    SetText(Control::CName, "");
    SetText(Control::CBase, "TComponent");
    SetText(Control::CGroup, "Samples");
    SetText(Control::CComment, "");
    entries.clear();
    selection.reset();
    Check(Control::BPublish);
    SetText(Control::CProp, "");
    SetText(Control::PRead, "");
    SetText(Control::PWrite, "");
    SetText(Control::PDefault, "");
}

void SessionModel::ComboExit(Control combo)
{
    PickList& list = ListOf(combo);
    if (!list.decided) return;
    const std::string text = Text(combo);
    for (const std::string& entry : list.entries)
        if (SameName(entry, text)) return;
    list.entries.push_back(text);
    StoreList(combo);
    if (!list.decided) return;
    // Reloaded from what was just stored, which empties the text; then the entry is selected.
    list.entries = Split(*list.stored);
    SetText(combo, "");
    for (const std::string& entry : list.entries) {
        if (SameName(entry, text)) {
            SetText(combo, entry);
            break;
        }
    }
}

void SessionModel::ComboKey(Control combo)
{
    PickList& list = ListOf(combo);
    if (list.decided) {
        const auto match = std::find_if(list.entries.begin(), list.entries.end(),
            [&](const std::string& entry) { return SameName(entry, Text(combo)); });
        if (match != list.entries.end()) list.entries.erase(match);
    }
    SetText(combo, "");
    if (list.decided) StoreList(combo);
}

void SessionModel::StoreList(Control combo)
{
    PickList& list = ListOf(combo);
    const std::string value = Joined(list.entries);
    // What a list too long for its key keeps is not decided by the rules.
    if (value.size() > ShortTextLength) list.decided = false;
    else list.stored = value;
}

Property SessionModel::ReadPropertyControls() const
{
    return {Text(Control::CProp), Text(Control::PType), Text(Control::PRead), Text(Control::PWrite),
        Text(Control::PDefault), published};
}

std::optional<std::size_t> SessionModel::FindByName(const std::string& name) const
{
    for (std::size_t position = 0; position < entries.size(); ++position)
        if (SameName(entries[position].label, name)) return position;
    return std::nullopt;
}
