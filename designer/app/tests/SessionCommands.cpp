#include "SessionCommands.h"

#include "ComponentDefinition.h"
#include "UnitWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <functional>
#include <iostream>
#include <map>
#include <sstream>

using vcl::testing::ModalDriver;

namespace {

// ---- The window's side --------------------------------------------------------------------------

QWidget* WidgetOf(Control control)
{
    TMainForm& f = *MainForm;
    switch (control) {
    case Control::None:
        return nullptr;
    case Control::CName:
        return f.CName;
    case Control::CBase:
        return f.CBase;
    case Control::CGroup:
        return f.CGroup;
    case Control::CComment:
        return f.CComment;
    case Control::CProp:
        return f.CProp;
    case Control::PType:
        return f.PType;
    case Control::PRead:
        return f.PRead;
    case Control::PWrite:
        return f.PWrite;
    case Control::PDefault:
        return f.PDefault;
    case Control::BPublish:
        return f.BPublish;
    case Control::BPublic:
        return f.BPublic;
    case Control::PAdd:
        return f.PAdd;
    case Control::PRemove:
        return f.PRemove;
    case Control::PBox:
        return f.PBox;
    }
    return nullptr;
}

// The control that holds the focus, also when it is the edit field of a combo box.
Control FocusedControl()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        for (Control control : TabOrder)
            if (WidgetOf(control) == widget) return control;
    return Control::None;
}

// Where typed keys go: the focused widget, else the window, which drops them.
QWidget* KeyTarget()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : static_cast<QWidget*>(MainForm);
}

TextState SeenText(Control control)
{
    TextState seen;
    QWidget* widget = WidgetOf(control);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        // The document keeps one character between lines where the text has CR LF.
        const QString plain = memo->toPlainText();
        const auto bytes = [&plain](int position) {
            return static_cast<std::size_t>(position + plain.first(position).count(u'\n'));
        };
        seen.text = MainForm->CComment->Text().Str();
        seen.caret = bytes(memo->textCursor().position());
        seen.anchor = bytes(memo->textCursor().anchor());
        return seen;
    }
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
    seen.text = edit->text().toStdString();
    seen.caret = static_cast<std::size_t>(edit->cursorPosition());
    seen.anchor = seen.caret;
    if (edit->hasSelectedText()) {
        const auto start = static_cast<std::size_t>(edit->selectionStart());
        const std::size_t end = start + static_cast<std::size_t>(edit->selectedText().size());
        seen.anchor = seen.caret == start ? end : start;
    }
    return seen;
}

std::vector<std::string> ComboEntries(Control control)
{
    auto* combo = static_cast<TIniCombo*>(WidgetOf(control));
    std::vector<std::string> entries;
    for (int i = 0; i < combo->Items().Count(); ++i) entries.push_back(combo->Items()[i].Str());
    return entries;
}

// The keys of section Lists, as the file holds them now.
std::map<std::string, std::string> StoredLists(const std::string& path)
{
    std::map<std::string, std::string> keys;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return keys;
    bool inLists = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const std::string line = QByteArray(raw).replace("\r", "").toStdString();
        if (line.starts_with('[')) inLists = line == "[Lists]";
        else if (const auto equals = line.find('='); inLists && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// ---- Differences, each naming its control and field ---------------------------------------------

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
        if (c == '\r') quoted += "\\r";
        else if (c == '\n') quoted += "\\n";
        else quoted += c;
    return quoted + "\"";
}

std::string Shown(const std::string& text) { return Quoted(text); }
std::string Shown(bool flag) { return flag ? "yes" : "no"; }
std::string Shown(std::size_t number) { return std::to_string(number); }
std::string Shown(Control control) { return Facts(control).name; }
std::string Shown(const std::optional<std::size_t>& position)
{
    return position ? std::to_string(*position) : std::string("none");
}
std::string Shown(const std::optional<std::string>& text) { return text ? Quoted(*text) : std::string("no key"); }
std::string Shown(const Property& property)
{
    std::ostringstream out;
    out << property;
    return out.str();
}
template <typename T> std::string Shown(const std::vector<T>& items)
{
    std::string shown = "[";
    for (const T& item : items) shown += (shown.size() > 1 ? ", " : "") + Shown(item);
    return shown + "]";
}

class DifferenceList {
public:
    template <typename T>
    void Compare(const std::string& what, const std::string& field, const T& model, const T& window)
    {
        if (model == window) return;
        out_ << what << " " << field << ": model " << Shown(model) << ", window " << Shown(window) << "\n";
    }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

Property ShownRecord(const torwick::TPropVals& values)
{
    return {values.PropName.Str(), values.PropTypeName.Str(), values.ReadSpec.Str(), values.WriteSpec.Str(),
        values.DefaultValue.Str(), values.IsPublished};
}

}  // namespace

// ---- The system under test ----------------------------------------------------------------------

SessionWindow::SessionWindow() { designer_.Start(); }

SessionWindow::~SessionWindow() = default;

std::string SessionWindow::IniPath() const { return (configuration_.Config() / "torwick.ini").string(); }

std::string SessionWindow::WriterBytes(const SessionModel& model, const std::string& path) const
{
    torwick::ComponentDefinition definition;
    definition.ClassName = model.Text(Control::CName);
    definition.BaseClass = model.Text(Control::CBase);
    definition.PalettePage = model.Text(Control::CGroup);
    definition.Comment = model.Text(Control::CComment);
    for (const Entry& entry : model.entries) {
        const Property& p = entry.values;
        torwick::TPropVals values;
        values.PropName = p.name;
        values.PropTypeName = p.type;
        values.ReadSpec = p.read;
        values.WriteSpec = p.write;
        values.DefaultValue = p.defaultValue;
        values.IsPublished = p.published;
        definition.Properties.AddOrReplace(values);
    }
    // The unit name comes from the file name alone, so the same name in another folder gives the same bytes.
    const std::string written =
        QDir(scratch_.path()).filePath(QString::fromStdString(FileNamePart(path))).toStdString();
    torwick::WriteComponentUnit(written, definition);
    return torwick::testing::FileBytes(QString::fromStdString(written)).toStdString();
}

std::string Differences(const SessionModel& model, SessionWindow& window)
{
    DifferenceList d;
    TMainForm& f = *MainForm;
    d.Compare("the window", "focus", model.focus, FocusedControl());
    for (Control control : TabOrder) {
        const std::string name = Facts(control).name;
        d.Compare(name, "enabled", model.Enabled(control), WidgetOf(control)->isEnabled());
        const Kind kind = Facts(control).kind;
        if (kind != Kind::Edit && kind != Kind::Combo && kind != Kind::Memo) continue;
        const TextState seen = SeenText(control);
        d.Compare(name, "text", model.Text(control), seen.text);
        // The caret and the selection show in the focused box only.
        if (control != model.focus || control != FocusedControl()) continue;
        d.Compare(name, "caret", model.Box(control).caret, seen.caret);
        d.Compare(name, "selection end", model.Box(control).anchor, seen.anchor);
    }
    d.Compare("BPublish", "checked", model.published, f.BPublish->Checked());
    d.Compare("BPublic", "checked", !model.published, f.BPublic->Checked());
    for (Control button : {Control::BPublish, Control::BPublic}) {
        const bool tabStop = (WidgetOf(button)->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        d.Compare(Facts(button).name, "tab stop", button == model.TabStopOfThePair(), tabStop);
    }

    std::vector<std::string> labels;
    std::vector<Property> records;
    for (const Entry& entry : model.entries) {
        labels.push_back(entry.label);
        records.push_back(entry.values);
    }
    d.Compare("PBox", "entries", labels, ListedLabels());
    const int selected = f.PBox->ItemIndex();
    d.Compare("PBox", "selection", model.selection,
        selected < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(selected)));
    std::vector<Property> held;
    const torwick::PropertyList& list = f.Properties();
    for (int position = 0; position < list.Count(); ++position)
        held.push_back(ShownRecord(list.EntryAt(position).Values));
    d.Compare("PBox", "records", records, held);

    d.Compare("StatusBar", "caption", model.status, f.StatusBar->Caption().Str());

    const std::map<std::string, std::string> stored = StoredLists(window.IniPath());
    const std::pair<Control, const char*> keys[] = {
        {Control::CBase, "classes"}, {Control::CGroup, "Groups"}, {Control::PType, "Types"}};
    for (const auto& [combo, key] : keys) {
        const PickList& pickList = model.ListOf(combo);
        // Past 255 characters of stored value the rules leave the list to the implementer.
        if (!pickList.decided) continue;
        d.Compare(Facts(combo).name, "entries", pickList.entries, ComboEntries(combo));
        const auto found = stored.find(key);
        d.Compare(std::string("torwick.ini"), key, pickList.stored,
            found == stored.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    return d.Text();
}

namespace {
std::size_t commandsRun = 0;
}  // namespace

std::size_t CommandsRun() { return commandsRun; }

// ---- Modal boxes --------------------------------------------------------------------------------

// Named, not anonymous: GCC 12 at -O2 took the command classes of an anonymous namespace for
// a closed hierarchy and compiled UserCommand::run as if it could not return.
namespace session_commands {

// What a command sees of its modal boxes: each box as it came (a message box by its text),
// and what the save dialog offered when it opened.
struct Seen {
    std::vector<std::string> boxes;
    std::string offeredName, offeredSelection, offeredFolder, offeredFilter;
    bool nameBoxFocused = false;
};

constexpr const char* SaveDialogBox = "the save dialog";
constexpr const char* AboutBoxCaption = "About";
constexpr const char* StartNewComponent = "Start new component?";

// Answers every box by keys, as the command means to, so that the pointer stays where the user
// left it: the confirmation with confirmKey, the save dialog (the first time it opens) with
// inDialog, every other message box with Enter; the save dialog's later turns (after a refusal)
// with Escape. A box nobody meant to come is answered as well, and seen.
Seen Answering(const std::function<void()>& action, int confirmKey = Qt::Key_Escape,
    std::function<void(QFileDialog&)> inDialog = {})
{
    Seen seen;
    int dialogTurns = 0;
    const ModalDriver::Answer answer = [&](QWidget* box) {
        if (auto* dialog = qobject_cast<QFileDialog*>(box)) {
            seen.boxes.push_back(SaveDialogBox);
            if (dialogTurns++ == 0 && inDialog) inDialog(*dialog);
            else ModalDriver::Key(Qt::Key_Escape)(box);
        } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
            seen.boxes.push_back(message->text().toStdString());
            if (message->text() == StartNewComponent) ModalDriver::Key(confirmKey)(box);
            else if (message->text().endsWith("Do you want to replace it?"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
            else ModalDriver::Key(Qt::Key_Return)(box);
        } else {
            seen.boxes.push_back(box->windowTitle().toStdString());
            ModalDriver::Key(Qt::Key_Return)(box);
        }
    };
    ModalDriver driver(std::vector<ModalDriver::Answer>(8, answer));
    action();
    return seen;
}

// Looks at what the dialog offers as it opens, before the user types.
void LookAtTheOffer(QFileDialog& dialog, Seen& seen)
{
    QLineEdit* name = vcl::testing::FileNameBox(&dialog);
    if (name) {
        seen.offeredName = name->text().toStdString();
        seen.offeredSelection = name->selectedText().toStdString();
        seen.nameBoxFocused = name->hasFocus();
    }
    seen.offeredFolder = dialog.directory().absolutePath().toStdString();
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        seen.offeredFilter = types->currentText().toStdString();
}

// The user types over what the name box offers and confirms with Enter.
void TypeTheName(QFileDialog& dialog, const std::string& path)
{
    QLineEdit* name = vcl::testing::FileNameBox(&dialog);
    if (!name) return;
    QTest::keyClicks(name, QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
}

// ---- The commands -------------------------------------------------------------------------------

bool IsTextBox(Control control)
{
    const Kind kind = Facts(control).kind;
    return kind == Kind::Edit || kind == Kind::Combo || kind == Kind::Memo;
}

// A command as the user gives it: the model takes it by the rules, the window by keys and
// clicks; then the modal boxes seen, what the command checks of its own and the whole
// window are compared with the model.
class UserCommand : public SessionCommand {
public:
    void apply(SessionModel& model) const final
    {
        model.reports.clear();
        Apply(model);
    }

    void run(const SessionModel& before, SessionWindow& window) const final
    {
        const SessionModel after = nextState(before);
        ++commandsRun;
        Seen seen = Act(before, window);
        std::vector<std::string> boxes = ExpectedBoxes(before, window);
        boxes.insert(boxes.end(), after.reports.begin(), after.reports.end());
        std::string differences;
        if (seen.boxes != boxes)
            differences += "modal boxes: model " + Shown(boxes) + ", window " + Shown(seen.boxes) + "\n";
        differences += Checked(before, after, window, seen);
        differences += Differences(after, window);
        if (!differences.empty()) RC_FAIL(differences);
    }

protected:
    virtual void Apply(SessionModel& model) const = 0;
    virtual Seen Act(const SessionModel& before, SessionWindow& window) const = 0;
    virtual std::vector<std::string> ExpectedBoxes(const SessionModel&, const SessionWindow&) const { return {}; }
    // What the command looks at besides the window: the save dialog's offer, a unit written.
    virtual std::string Checked(const SessionModel&, const SessionModel&, SessionWindow&, const Seen&) const
    {
        return {};
    }
};

// A command of keys and clicks in the window itself, which opens no box but an error report.
class InWindow : public UserCommand {
protected:
    Seen Act(const SessionModel& before, SessionWindow&) const final
    {
        return Answering([&] { Do(before); });
    }
    virtual void Do(const SessionModel& before) const = 0;
};

class TypeCommand : public InWindow {
public:
    explicit TypeCommand(std::string text) : text_(std::move(text)) {}
    void checkPreconditions(const SessionModel& model) const override
    {
        RC_PRE(IsTextBox(model.focus) || model.focus == Control::None);
    }
    void show(std::ostream& out) const override { out << "type " << Quoted(text_); }

protected:
    // Each key is a change of its own.
    void Apply(SessionModel& model) const override
    {
        for (char c : text_) model.Insert(std::string(1, c));
    }
    void Do(const SessionModel&) const override
    {
        for (char c : text_) QTest::keyClick(KeyTarget(), c);
    }

private:
    std::string text_;
};

class PasteCommand : public InWindow {
public:
    explicit PasteCommand(std::string text) : text_(std::move(text)) {}
    void checkPreconditions(const SessionModel& model) const override
    {
        RC_PRE(IsTextBox(model.focus) || model.focus == Control::None);
        // Where a label with "|" would sort is the implementer's; only the pick lists take one.
        RC_PRE(text_.find('|') == std::string::npos || Facts(model.focus).kind == Kind::Combo);
    }
    void show(std::ostream& out) const override { out << "paste " << Quoted(text_); }

protected:
    void Apply(SessionModel& model) const override { model.Insert(text_); }
    void Do(const SessionModel&) const override
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text_));
        QTest::keyClick(KeyTarget(), Qt::Key_V, Qt::ControlModifier);
    }

private:
    std::string text_;
};

// A key without a text of its own, pressed wherever the focus is.
class KeyCommand : public InWindow {
public:
    KeyCommand(const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers,
        std::function<bool(const SessionModel&)> when, std::function<void(SessionModel&)> rule)
        : name_(name), key_(key), modifiers_(modifiers), when_(std::move(when)), rule_(std::move(rule))
    {}
    void checkPreconditions(const SessionModel& model) const override { RC_PRE(when_(model)); }
    void show(std::ostream& out) const override { out << name_; }

protected:
    void Apply(SessionModel& model) const override { rule_(model); }
    void Do(const SessionModel&) const override { QTest::keyClick(KeyTarget(), key_, modifiers_); }

private:
    const char* name_;
    Qt::Key key_;
    Qt::KeyboardModifiers modifiers_;
    std::function<bool(const SessionModel&)> when_;
    std::function<void(SessionModel&)> rule_;
};

bool Always(const SessionModel&) { return true; }
bool InTextBox(const SessionModel& model) { return IsTextBox(model.focus); }
bool InListWithEntries(const SessionModel& model) { return model.focus == Control::PBox && !model.entries.empty(); }
// Home and End go to the start and end of the row shown; the model knows rows only while the memo's
// text is too short to wrap, which depends on the font and on whether a scroll bar is shown.
bool InTextBoxOnOneRow(const SessionModel& model)
{
    return InTextBox(model) && (model.focus != Control::CComment || model.Text(Control::CComment).size() <= 14);
}

// Up and Down: in the radio pair they move to the other button and check it; in the list
// they select the next entry up or down.
void ArrowRule(SessionModel& model, bool down)
{
    if (Facts(model.focus).kind == Kind::Radio) {
        const Control other = model.focus == Control::BPublish ? Control::BPublic : Control::BPublish;
        model.MoveFocus(other, Arrival::Program);
        model.Check(other);
        return;
    }
    const std::size_t last = model.entries.size() - 1;
    const std::size_t next =
        down ? std::min(*model.selection + 1, last) : (*model.selection == 0 ? 0 : *model.selection - 1);
    if (next != *model.selection) model.SelectEntryByUser(next);
}

bool ArrowMoves(const SessionModel& model, bool down)
{
    if (model.focus == Control::BPublish) return down;
    if (model.focus == Control::BPublic) return !down;
    return InListWithEntries(model) && model.selection.has_value();
}

// Home and End: the caret to the start or end of the line; in the list the first or last entry.
void HomeEndRule(SessionModel& model, bool home)
{
    if (model.focus != Control::PBox) {
        if (home) model.CaretHome();
        else model.CaretEnd();
        return;
    }
    const std::size_t target = home ? 0 : model.entries.size() - 1;
    if (model.selection != target) model.SelectEntryByUser(target);
}

// A click in a control, where the user aims: past the end of a box's text, on a radio
// button's circle, in the middle of a button; disabled, the control only shows its hint.
class ClickCommand : public InWindow {
public:
    explicit ClickCommand(Control control) : control_(control) {}
    void checkPreconditions(const SessionModel& model) const override
    {
        // A click into the list's entries is ClickEntryCommand; below them the platform picks the last one.
        RC_PRE(control_ != Control::PBox || !model.Enabled(Control::PBox) || model.entries.empty());
        // The click lands past the end of the text only while the text is short: a longer one reaches
        // the place clicked, and where the caret goes then depends on the font.
        if (IsTextBox(control_)) {
            const std::string& text = model.Text(control_);
            RC_PRE(text.size() <= 14 && std::count(text.begin(), text.end(), '\n') <= 1);
        }
    }
    void show(std::ostream& out) const override { out << "click " << control_; }

protected:
    void Apply(SessionModel& model) const override
    {
        model.status = Facts(control_).longHint;
        if (!model.Enabled(control_)) return;
        switch (Facts(control_).kind) {
        case Kind::Radio:
            model.CheckByUser(control_);
            break;
        case Kind::Button:
            model.MoveFocus(control_, Arrival::Click);
            if (control_ == Control::PAdd) model.PAddClick();
            else model.PRemoveClick();
            break;
        default:
            model.MoveFocus(control_, Arrival::Click);
            break;
        }
    }
    void Do(const SessionModel&) const override
    {
        QWidget* widget = WidgetOf(control_);
        QPoint place = widget->rect().center();
        switch (Facts(control_).kind) {
        case Kind::Edit:
            place = QPoint(widget->width() - 4, widget->height() / 2);
            break;
        case Kind::Combo:
            widget = static_cast<QComboBox*>(widget)->lineEdit();
            place = QPoint(widget->width() - 2, widget->height() / 2);
            break;
        case Kind::Memo:
            widget = static_cast<QPlainTextEdit*>(widget)->viewport();
            place = QPoint(widget->width() - 4, widget->height() - 4);
            break;
        case Kind::Radio:
            place = QPoint(8, widget->height() / 2);
            break;
        case Kind::List:
            widget = static_cast<QAbstractItemView*>(widget)->viewport();
            break;
        default:
            break;
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, place);
    }

private:
    Control control_;
};

class ClickEntryCommand : public InWindow {
public:
    explicit ClickEntryCommand(std::size_t position) : position_(position) {}
    void checkPreconditions(const SessionModel& model) const override
    {
        RC_PRE(model.Enabled(Control::PBox) && position_ < model.entries.size());
    }
    void show(std::ostream& out) const override { out << "click entry " << position_ << " of PBox"; }

protected:
    void Apply(SessionModel& model) const override
    {
        model.status = Facts(Control::PBox).longHint;
        model.MoveFocus(Control::PBox, Arrival::Click);
        model.SelectEntryByUser(position_);
    }
    void Do(const SessionModel&) const override
    {
        QListView& list = *MainForm->PBox;
        const QModelIndex entry = list.model()->index(static_cast<int>(position_), 0);
        // The user scrolls the entry into view first.
        list.scrollTo(entry);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(entry).center());
    }

private:
    std::size_t position_;
};

class NewCommand : public UserCommand {
public:
    NewCommand(bool yes, session::Way way) : yes_(yes), way_(way) {}
    void show(std::ostream& out) const override
    {
        out << "New" << (way_ == session::Way::ToolButton ? " (tool button)" : "") << ", answered "
            << (yes_ ? "Yes" : "No");
    }

protected:
    void Apply(SessionModel& model) const override
    {
        // NewBtn has no hint of its own.
        if (way_ == session::Way::ToolButton) model.status = "";
        if (yes_) model.ResetComponent();
    }
    Seen Act(const SessionModel&, SessionWindow&) const override
    {
        return Answering(
            [this] {
                if (way_ == session::Way::ToolButton) QTest::mouseClick(MainForm->NewBtn, Qt::LeftButton);
                else MainForm->New1->trigger();
            },
            yes_ ? Qt::Key_Return : Qt::Key_Escape);
    }
    std::vector<std::string> ExpectedBoxes(const SessionModel&, const SessionWindow&) const override
    {
        return {StartNewComponent};
    }

private:
    bool yes_;
    session::Way way_;
};

class AboutCommand : public UserCommand {
public:
    void show(std::ostream& out) const override { out << "About"; }

protected:
    void Apply(SessionModel&) const override {}
    Seen Act(const SessionModel&, SessionWindow&) const override
    {
        return Answering([] { MainForm->About1->trigger(); });
    }
    std::vector<std::string> ExpectedBoxes(const SessionModel&, const SessionWindow&) const override
    {
        return {AboutBoxCaption};
    }
};

// Save in its three endings: a good name, Cancel, a name refused (its folder is missing),
// after which the user cancels. Each looks at what the dialog offered as it opened.
class SaveCommand : public UserCommand {
public:
    enum class Ending { Saved, Cancelled, Refused };
    SaveCommand(Ending ending, std::string name, session::Way way) : ending_(ending), name_(std::move(name)), way_(way)
    {}
    void show(std::ostream& out) const override
    {
        out << "Save" << (way_ == session::Way::ToolButton ? " (tool button)" : "");
        if (ending_ == Ending::Saved) out << " as " << name_;
        else if (ending_ == Ending::Cancelled) out << ", cancelled";
        else out << ", refused name " << RefusedName << ", then cancelled";
    }

protected:
    static constexpr const char* RefusedName = "nodir/X.PAS";

    void Apply(SessionModel& model) const override
    {
        // SaveBtn's hint has no long part.
        if (way_ == session::Way::ToolButton) model.status = "";
        if (ending_ != Ending::Saved) return;
        model.savedPath = name_;
        model.savedNames.insert(name_);
    }
    Seen Act(const SessionModel&, SessionWindow& window) const override
    {
        const std::string folder = window.SaveFolder();
        Seen offer;
        const Seen seen = Answering(
            [this] {
                if (way_ == session::Way::ToolButton) QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
                else MainForm->SaveItem->trigger();
            },
            Qt::Key_Escape,
            [&](QFileDialog& dialog) {
                LookAtTheOffer(dialog, offer);
                if (ending_ == Ending::Cancelled) ModalDriver::Key(Qt::Key_Escape)(&dialog);
                else TypeTheName(dialog, folder + "/" + (ending_ == Ending::Saved ? name_ : RefusedName));
            });
        offer.boxes = seen.boxes;
        return offer;
    }
    std::vector<std::string> ExpectedBoxes(const SessionModel& before, const SessionWindow& window) const override
    {
        if (ending_ == Ending::Cancelled) return {SaveDialogBox};
        if (ending_ == Ending::Refused)
            return {SaveDialogBox,
                "The folder " + window.SaveFolder() + "/nodir does not exist.\nChoose an existing folder.",
                SaveDialogBox};
        if (before.savedNames.contains(name_))
            return {SaveDialogBox, name_ + " already exists.\nDo you want to replace it?"};
        return {SaveDialogBox};
    }
    std::string Checked(
        const SessionModel& before, const SessionModel& after, SessionWindow& window, const Seen& seen) const override
    {
        DifferenceList d;
        // The remembered name, offered whole and selected so that typing replaces it.
        const std::string offered = FileNamePart(before.savedPath);
        d.Compare("the save dialog", "offered name", offered, seen.offeredName);
        d.Compare("the save dialog", "selected part of the name", offered, seen.offeredSelection);
        d.Compare("the save dialog", "focus in the name box", true, seen.nameBoxFocused);
        const std::string folder = before.savedPath.empty() ? QDir::currentPath().toStdString() : window.SaveFolder();
        d.Compare("the save dialog", "folder", folder, seen.offeredFolder);
        d.Compare("the save dialog", "file type", std::string("Pascal Source (*.PAS)"), seen.offeredFilter);
        if (ending_ == Ending::Saved) {
            const std::string path = window.SaveFolder() + "/" + name_;
            d.Compare(path, "bytes", window.WriterBytes(after, path),
                torwick::testing::FileBytes(QString::fromStdString(path)).toStdString());
        }
        return d.Text();
    }

private:
    Ending ending_;
    std::string name_;
    session::Way way_;
};

// ---- What the generator picks from --------------------------------------------------------------

const std::vector<std::string> TypedTexts = {"T", "Blink", "Color", "x", "7", "Q", "Int"};
const std::vector<std::string> PastedTexts = {"Name", "Two\nLines", "A|B"};
const std::vector<std::string> UnitNames = {"UNIT1.PAS", "Blink.pas", "MY.COMP.PAS", "NOEXT"};

}  // namespace session_commands

using namespace session_commands;

// ---- The commands by name -----------------------------------------------------------------------

namespace session {

SessionCommandPointer Type(std::string text) { return std::make_shared<TypeCommand>(std::move(text)); }
SessionCommandPointer Paste(std::string text) { return std::make_shared<PasteCommand>(std::move(text)); }
SessionCommandPointer Backspace()
{
    return std::make_shared<KeyCommand>(
        "Backspace", Qt::Key_Backspace, Qt::NoModifier, InTextBox, [](SessionModel& model) { model.Erase(); });
}
SessionCommandPointer Tab()
{
    return std::make_shared<KeyCommand>(
        "Tab", Qt::Key_Tab, Qt::NoModifier, Always, [](SessionModel& model) { model.Tab(true); });
}
SessionCommandPointer ShiftTab()
{
    return std::make_shared<KeyCommand>(
        "Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, Always, [](SessionModel& model) { model.Tab(false); });
}
SessionCommandPointer Up()
{
    return std::make_shared<KeyCommand>(
        "Up", Qt::Key_Up, Qt::NoModifier, [](const SessionModel& model) { return ArrowMoves(model, false); },
        [](SessionModel& model) { ArrowRule(model, false); });
}
SessionCommandPointer Down()
{
    return std::make_shared<KeyCommand>(
        "Down", Qt::Key_Down, Qt::NoModifier, [](const SessionModel& model) { return ArrowMoves(model, true); },
        [](SessionModel& model) { ArrowRule(model, true); });
}
SessionCommandPointer Home()
{
    return std::make_shared<KeyCommand>(
        "Home", Qt::Key_Home, Qt::NoModifier,
        [](const SessionModel& model) { return InTextBoxOnOneRow(model) || InListWithEntries(model); },
        [](SessionModel& model) { HomeEndRule(model, true); });
}
SessionCommandPointer End()
{
    return std::make_shared<KeyCommand>(
        "End", Qt::Key_End, Qt::NoModifier,
        [](const SessionModel& model) { return InTextBoxOnOneRow(model) || InListWithEntries(model); },
        [](SessionModel& model) { HomeEndRule(model, false); });
}
SessionCommandPointer Click(Control control) { return std::make_shared<ClickCommand>(control); }
SessionCommandPointer ClickEntry(std::size_t position) { return std::make_shared<ClickEntryCommand>(position); }
SessionCommandPointer Enter()
{
    return std::make_shared<KeyCommand>(
        "Enter", Qt::Key_Return, Qt::NoModifier, Always, [](SessionModel& model) { model.Enter(); });
}
SessionCommandPointer CtrlDel()
{
    return std::make_shared<KeyCommand>(
        "Ctrl+Del", Qt::Key_Delete, Qt::ControlModifier,
        [](const SessionModel& model) { return Facts(model.focus).kind == Kind::Combo; },
        [](SessionModel& model) { model.CtrlDelete(); });
}
SessionCommandPointer New(bool yes, Way way) { return std::make_shared<NewCommand>(yes, way); }
SessionCommandPointer About() { return std::make_shared<AboutCommand>(); }
SessionCommandPointer SaveAs(std::string name, Way way)
{
    return std::make_shared<SaveCommand>(SaveCommand::Ending::Saved, std::move(name), way);
}
SessionCommandPointer SaveCancelled(Way way)
{
    return std::make_shared<SaveCommand>(SaveCommand::Ending::Cancelled, "", way);
}
SessionCommandPointer SaveRefused(Way way)
{
    return std::make_shared<SaveCommand>(SaveCommand::Ending::Refused, "", way);
}

}  // namespace session

rc::Gen<SessionCommandPointer> NextCommand(const SessionModel&)
{
    namespace gen = rc::gen;
    using session::Way;
    const auto way = [] { return *gen::element(Way::Menu, Way::ToolButton); };
    const auto command = [](auto make) { return gen::exec([make] { return SessionCommandPointer(make()); }); };
    std::vector<Control> clickable(TabOrder.begin(), TabOrder.end());
    // The weights follow how often a user does each: mostly typing, moving and clicking.
    return gen::weightedOneOf<SessionCommandPointer>({
        {12, command([] { return session::Type(*gen::elementOf(TypedTexts)); })},
        {3, command([] { return session::Paste(*gen::elementOf(PastedTexts)); })},
        {3, command([] { return session::Backspace(); })},
        {8, command([] { return session::Tab(); })},
        {4, command([] { return session::ShiftTab(); })},
        {3, command([] { return session::Up(); })},
        {3, command([] { return session::Down(); })},
        {2, command([] { return session::Home(); })},
        {2, command([] { return session::End(); })},
        {10, command([clickable] { return session::Click(*gen::elementOf(clickable)); })},
        {4, command([] { return session::ClickEntry(*gen::inRange<std::size_t>(0, 8)); })},
        {6, command([] { return session::Enter(); })},
        {2, command([] { return session::CtrlDel(); })},
        {2, command([way] { return session::New(*gen::arbitrary<bool>(), way()); })},
        {1, command([] { return session::About(); })},
        {2, command([way] { return session::SaveAs(*gen::elementOf(UnitNames), way()); })},
        {1, command([way] { return session::SaveCancelled(way()); })},
        {1, command([way] { return session::SaveRefused(way()); })},
    });
}
