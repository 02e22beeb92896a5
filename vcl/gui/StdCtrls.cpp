#include "StdCtrls.h"

#include "EventRules.h"
#include "Windows1252Text.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace vcl {

namespace {

// textEdited comes only from the user, our own setters calling OnChange themselves; it comes
// also for a key whose character was left out again, which changes nothing.
template <class Changed> void ConnectUserEdits(QLineEdit* edit, QObject* context, Changed changed)
{
    auto shown = std::make_shared<QString>();
    QObject::connect(edit, &QLineEdit::textEdited, context, [shown, changed](const QString& edited) {
        if (edited != *shown) changed();
    });
    // After textEdited, so that it compares with the text shown before the key.
    QObject::connect(edit, &QLineEdit::textChanged, context, [shown](const QString& text) { *shown = text; });
}

// The completer that a box's line edit holds only while the box takes it, and gives back at
// once. One serves every box: each completer builds a model and connects to it by name.
QCompleter& CompleterStandIn()
{
    static QPointer<QCompleter> standIn;
    if (!standIn) standIn = new QCompleter(QCoreApplication::instance());
    return *standIn;
}

}  // namespace

// ---- TEdit --------------------------------------------------------------------------------------

TEdit::TEdit(QWidget* parent) : TWinControl(parent)
{
    NameEvents({{"OnChange", &OnChange}});
    setValidator(new TOneLineValidator(this));
    ConnectUserEdits(this, this, [this] { UserInput(OnChange, this); });
}

ShortString TEdit::Text() const { return ShortString(EncodeWindows1252(text())); }

void TEdit::SetText(std::string_view text)
{
    const QString value = FirstLine(DecodeWindows1252(text));
    if (value == this->text()) return;
    setText(value);
    NestedChange(OnChange, this);
}

// ---- TMemo --------------------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : TWinControl(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    connect(document(), &QTextDocument::contentsChanged, this, &TMemo::ChooseWrap);
}

ShortString TMemo::Text() const { return ShortString(ToCrLf(EncodeWindows1252(toPlainText()))); }

namespace {

// A line break in whatever form the memo meets it: CR LF, CR, LF, or Qt's paragraph and line
// separators. It is held as CR LF; at is moved past it.
bool LineBreakAt(const QString& text, qsizetype& at)
{
    const QChar c = text[at];
    if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

int HeldLength(const QString& text)
{
    int length = 0;
    for (qsizetype at = 0; at < text.size(); ++at) length += LineBreakAt(text, at) ? 2 : 1;
    return length;
}

// The beginning of text that takes no more than room as held; a line break is never split.
QString FirstHeld(const QString& text, int room)
{
    qsizetype at = 0;
    for (qsizetype next = 0; next < text.size(); at = ++next) {
        room -= LineBreakAt(text, next) ? 2 : 1;
        if (room < 0) break;
    }
    return text.first(at);
}

// A key whose text goes in, as Qt's text controls take one: not with Ctrl alone (AltGr is
// Ctrl+Alt), not a control character.
bool TypesText(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    return !event.text().isEmpty() && event.text().front().category() != QChar::Other_Control;
}

bool StartsALine(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

// The longest stretch between spaces, tabs and line breaks; a no-break space breaks nothing.
qsizetype LongestRun(const QString& text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        run = text[at] == u' ' || text[at] == u'\t' || LineBreakAt(text, at) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// No word that a comment of the unit could hold whole is longer.
constexpr qsizetype LongestWord = ShortString::MaxLength;

}  // namespace

// The text replaces all there is, so the whole room is its own.
void TMemo::SetText(std::string_view text)
{
    const QString taken = FirstHeld(DecodeWindows1252(FromCrLf(text)), MaxLength);
    WrapFor(taken);
    setPlainText(taken);
}

QString TMemo::Fitting(const QString& text, const QTextCursor& replaced) const
{
    return FirstHeld(text, MaxLength - HeldLength(toPlainText()) + HeldLength(replaced.selectedText()));
}

// Qt's word wrap measures an unbroken run again for every line it fills, so that with a long
// run every key costs the square of its length. A run longer than any word is broken anywhere
// in either mode; the memo then breaks all its lines anywhere, and a key costs what the text
// holds. Only the words beside such a run wrap otherwise than on the platform.
void TMemo::ChooseWrap()
{
    const QTextOption::WrapMode mode = LongestRun(document()->toRawText()) > LongestWord
        ? QTextOption::WrapAnywhere
        : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

// A long run that comes in whole is laid out once, already broken anywhere.
void TMemo::WrapFor(const QString& incoming)
{
    if (LongestRun(incoming) > LongestWord) setWordWrapMode(QTextOption::WrapAnywhere);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    if (KeyWentDown(*event)) return;
    const QString kept = Holdable(event->text());
    // Enter starts a line, held as CR LF: a full memo takes neither a line nor a character more.
    const QString taken = StartsALine(*event) || TypesText(*event) ? Fitting(kept) : kept;
    if (taken == event->text()) QPlainTextEdit::keyPressEvent(event);
    else if (!taken.isEmpty()) insertPlainText(taken);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString taken = Fitting(Holdable(event->commitString()));
    if (taken == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(taken, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&kept);
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

// Pasted, dropped and middle-click text; its line breaks stay, as CR LF in Text.
void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) return;
    const QString taken = Fitting(Holdable(source->text()));
    WrapFor(taken);
    insertPlainText(taken);
}

void TMemo::ReplaceText(int start, int end, const QString& text)
{
    const int length = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    const QString taken = Fitting(Holdable(text), cursor);
    WrapFor(taken);
    cursor.insertText(taken);
}

// ---- TComboBox ----------------------------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent) : TWinControl(parent)
{
    NameEvents({{"OnChange", &OnChange}});
    // The platform's box completes nothing. Given a line edit that has a
    // completer already, Qt builds no default one that we would only discard.
    auto* edit = new QLineEdit(this);
    edit->setCompleter(&CompleterStandIn());
    setLineEdit(edit);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    // Also keeps Qt from picking the entry that matches the text when the box
    // is left or Enter is pressed (see TOneLineValidator).
    edit->setValidator(new TOneLineValidator(edit));
    ConnectUserEdits(edit, this, [this] { UserChanged(); });
    connect(this, &QComboBox::activated, this, &TComboBox::UserChanged);
}

void TComboBox::UserChanged() { UserInput(OnChange, this); }

ShortString TComboBox::Text() const { return ShortString(EncodeWindows1252(lineEdit()->text())); }

void TComboBox::SetText(std::string_view text) { lineEdit()->setText(DecodeWindows1252(text)); }

void TComboBox::SetMaxLength(int length) { lineEdit()->setMaxLength(length); }

void TComboBox::SetItemIndex(int index)
{
    setCurrentIndex(index);
    // Qt leaves the text alone when the index does not change; the platform always shows the entry.
    lineEdit()->setText(index >= 0 ? itemText(index) : QString());
}

void TComboBox::Loaded() { SetItemIndex(-1); }

int TComboBoxItems::Count() const { return box_.count(); }

ShortString TComboBoxItems::Strings(int index) const { return ShortString(EncodeWindows1252(box_.itemText(index))); }

// Qt moves the selection, and with it the edit text, when entries come and
// go; the platform's box keeps both. So the list operations restore them.
int TComboBoxItems::Add(std::string_view entry)
{
    const QString text = box_.lineEdit()->text();
    const int selected = box_.currentIndex();
    box_.addItem(DecodeWindows1252(entry));
    box_.setCurrentIndex(selected);
    box_.lineEdit()->setText(text);
    return box_.count() - 1;
}

void TComboBoxItems::Delete(int index)
{
    const QString text = box_.lineEdit()->text();
    int selected = box_.currentIndex();
    if (selected == index) selected = -1;
    else if (selected > index) --selected;
    box_.removeItem(index);
    box_.setCurrentIndex(selected);
    box_.lineEdit()->setText(text);
}

void TComboBoxItems::Clear()
{
    box_.clear();
    box_.lineEdit()->clear();
}

// ---- TListBox -----------------------------------------------------------------------------------

class TListBox::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const TListSource* source = nullptr;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() || !source ? 0 : source->Count(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !source || index.row() < 0 || index.row() >= source->Count()) return {};
        return DecodeWindows1252(source->LabelAt(index.row()));
    }
    // The source has changed already when we hear of it, so every change is a reset.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
};

TListBox::TListBox(QWidget* parent) : TWinControl(parent), model_(new Model(this))
{
    NameEvents({{"OnClick", &OnClick}});
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListBox::UserSelected);
}

TListBox::~TListBox() = default;

void TListBox::SetSource(const TListSource* source)
{
    model_->source = source;
    Refresh(-1);
}

int TListBox::Count() const { return model_->rowCount({}); }

void TListBox::ItemInserted(int position)
{
    const int selected = ItemIndex();
    Refresh(selected >= position ? selected + 1 : selected);
}

void TListBox::ItemRemoved(int position)
{
    const int selected = ItemIndex();
    Refresh(selected == position ? -1 : selected > position ? selected - 1 : selected);
}

void TListBox::ItemsReset() { Refresh(-1); }

void TListBox::Refresh(int selection)
{
    settingSelection_ = true;
    model_->Reset();
    settingSelection_ = false;
    SetItemIndex(selection);
}

int TListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index)
{
    settingSelection_ = true;
    if (index < 0 || index >= Count()) {
        selectionModel()->clear();
    } else {
        const QModelIndex item = model_->index(index);
        selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        scrollTo(item);
    }
    settingSelection_ = false;
}

void TListBox::UserSelected()
{
    if (settingSelection_ || ItemIndex() < 0) return;
    userSelectedDuringPress_ = true;
    UserInput(OnClick, this);
}

void TListBox::mousePressEvent(QMouseEvent* event)
{
    const bool onEntry = indexAt(event->position().toPoint()).isValid();
    userSelectedDuringPress_ = false;
    QListView::mousePressEvent(event);
    // The platform reports a click on the entry that is selected already as a selection too.
    if (onEntry && !userSelectedDuringPress_ && ItemIndex() >= 0) UserInput(OnClick, this);
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    QListView::keyPressEvent(event);
    // A key that moves the caret selects the entry it reaches, also where the caret stays: Qt puts
    // it on the first entry unselected when Tab brings the focus, and Home there would select
    // nothing.
    static constexpr int Moving[] = {
        Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    if (ItemIndex() < 0 && currentIndex().isValid() && std::ranges::find(Moving, event->key()) != std::end(Moving))
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // The platform's one-choice list box keeps its choice where a click meets no entry, and Ctrl
    // takes nothing away; Qt's would clear it in both cases.
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect)) return QItemSelectionModel::NoUpdate;
    return command;
}

// ---- TRadioButton -------------------------------------------------------------------------------

TRadioButton::TRadioButton(QWidget* parent) : TWinControl(parent)
{
    NameEvents({{"OnClick", &OnClick}});
    KeepTabStop();
    // toggled(true) also comes for a click or an arrow key that checks this
    // button; a click on the checked button toggles nothing and so raises nothing.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        KeepTabStop();
        if (checked && !settingChecked_) UserInput(OnClick, this);
    });
}

// Qt makes the button that last had the focus the group's tab stop; the platform makes the
// checked one, also when our code checked it, so that Tab lands where the arrows move on from.
void TRadioButton::KeepTabStop()
{
    const int policy = isChecked() ? focusPolicy() | Qt::TabFocus : focusPolicy() & ~Qt::TabFocus;
    setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
}

void TRadioButton::focusInEvent(QFocusEvent* event)
{
    TWinControl::focusInEvent(event);
    // Qt has just moved the tab stop of the group to this button.
    if (QWidget* group = parentWidget())
        for (TRadioButton* button : group->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly))
            button->KeepTabStop();
}

// The platform's button takes a click anywhere in its box, Qt's only on the indicator and the text.
bool TRadioButton::hitButton(const QPoint& position) const { return rect().contains(position); }

void TRadioButton::SetChecked(bool checked)
{
    if (isChecked() == checked) return;
    if (!checked) {
        // Qt keeps the checked button of an exclusive group checked.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    settingChecked_ = true;
    setChecked(true);
    settingChecked_ = false;
    NestedChange(OnClick, this);
}

// ---- TButton ------------------------------------------------------------------------------------

TButton::TButton(QWidget* parent) : TWinControl(parent)
{
    NameEvents({{"OnClick", &OnClick}});
    // The focused button takes Enter, also outside a dialog.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, [this] { Dispatch([this] { Click(); }); });
}

void TButton::Click()
{
    if (modalResult_ != 0)
        if (auto* form = dynamic_cast<TModalWindow*>(window())) form->SetModalResult(modalResult_);
    NestedChange(OnClick, this);
}

// ---- TLabel -------------------------------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

// Measured when first shown, not when the layout is read: a form that starts
// hidden shapes no text, in a font it may never show, at start-up.
void TLabel::showEvent(QShowEvent* event)
{
    if (!fitted_) {
        fitted_ = true;
        FitCaption();
    }
    QLabel::showEvent(event);
}

void TLabel::FitCaption()
{
    if (wordWrap()) return;
    const QMargins margins = contentsMargins();
    const int needed = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 2 * margin();
    if (needed > width()) resize(needed, height());
}

}  // namespace vcl
