#pragma once
// What the user sees of the main window, kept beside the real one through a
// whole session, and the window's rules as they change it. Nothing here looks
// at the window: each rule is written from what the window is meant to do.

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

enum class Control {
    None,
    CName,
    CBase,
    CGroup,
    CComment,
    CProp,
    PType,
    PRead,
    PWrite,
    PDefault,
    BPublish,
    BPublic,
    PAdd,
    PRemove,
    PBox,
};
constexpr std::size_t ControlCount = static_cast<std::size_t>(Control::PBox) + 1;

enum class Kind { None, Edit, Combo, Memo, Radio, Button, List };

// What each control is and the long part of its hint, as the status line shows it.
struct ControlFacts {
    const char* name;
    Kind kind;
    const char* longHint;
};
const ControlFacts& Facts(Control control);
std::ostream& operator<<(std::ostream& out, Control control);

// The focus moves in this order among the enabled controls; of the radio pair
// only the checked button is a stop.
extern const std::vector<Control> TabOrder;

// A text box: its text, the caret and the other end of the selection (equal
// when nothing is selected). Positions count the bytes of the text.
struct TextState {
    std::string text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
};

// One property as its record holds it.
struct Property {
    std::string name, type, read, write, defaultValue;
    bool published = false;
    friend bool operator==(const Property&, const Property&) = default;
};
std::ostream& operator<<(std::ostream& out, const Property& property);

struct Entry {
    std::string label;
    Property values;
};

// A history combo box's entries and what torwick.ini holds under its key.
// A list too long to store is past what the rules decide: it is then no
// longer compared.
struct PickList {
    std::vector<std::string> entries;
    std::optional<std::string> stored;
    bool decided = true;
};

// How the focus arrives: Tab selects the whole text of a box, a click puts
// the caret where the user clicked (past the end of the text: our clicks aim there).
enum class Arrival { Tab, Click, Program };

struct SessionModel {
    SessionModel();

    Control focus = Control::CName;
    std::array<TextState, ControlCount> boxes{};
    std::array<bool, ControlCount> enabled{};
    bool published = true;  // BPublish checked, else BPublic; the checked one is the pair's tab stop
    std::vector<Entry> entries;
    std::optional<std::size_t> selection;
    std::string status;
    PickList classes, groups, types;
    std::string savedPath;  // the last path confirmed in the save dialog
    std::set<std::string> savedNames;
    // Modal boxes the last command brought up besides those it asked for: error reports.
    std::vector<std::string> reports;

    TextState& Box(Control control) { return boxes[static_cast<std::size_t>(control)]; }
    const TextState& Box(Control control) const { return boxes[static_cast<std::size_t>(control)]; }
    const std::string& Text(Control control) const { return Box(control).text; }
    bool Enabled(Control control) const { return enabled[static_cast<std::size_t>(control)]; }
    PickList& ListOf(Control combo);
    const PickList& ListOf(Control combo) const;
    Control TabStopOfThePair() const { return published ? Control::BPublish : Control::BPublic; }

    // ---- The user's input ----
    // Replaces the selection of the focused box by text, as typed or pasted.
    void Insert(const std::string& text);
    void Erase();  // Backspace
    void CaretHome();
    void CaretEnd();
    void MoveFocus(Control to, Arrival how);
    void Tab(bool forward);
    void Enter();
    void CheckByUser(Control button);
    void SelectEntryByUser(std::size_t position);
    void CtrlDelete();

    // ---- The window's handlers and routines ----
    void SetText(Control control, const std::string& text);
    void SetEnabled(Control control, bool flag);
    void Check(Control button);
    void CNameChange();
    void CPropChange();
    void PChange();
    void PAddClick();
    void PBoxClick();
    void PRemoveClick();
    void ResetComponent();
    void ComboExit(Control combo);
    void ComboKey(Control combo);

    Property ReadPropertyControls() const;
    std::optional<std::size_t> FindByName(const std::string& name) const;

private:
    void TextChanged(Control control);
    void StoreList(Control combo);
    bool loadingEntry_ = false;
};

// Windows-1252 letters a to z taken as A to Z, nothing else folded.
bool SameName(const std::string& a, const std::string& b);
// The unit name's source: what follows the last directory separator.
std::string FileNamePart(const std::string& path);
