#pragma once
// The standard controls. A setter called by our code runs the control's own
// change or click handler itself, before it returns, exactly when the event
// rules say so (NestedChange); user input reaches the same handler through UserInput.

#include "Controls.h"
#include "ShortString.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string_view>

namespace vcl {

// A single-line edit box: OnChange whenever its text changes, typed or set.
// It never holds a line break (TOneLineValidator).
class TEdit : public TWinControl<QLineEdit> {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    ShortString Text() const;
    // A text equal to the current one, byte for byte, changes nothing.
    void SetText(std::string_view text);
    void SelectAll() { selectAll(); }

    TNotifyEvent OnChange;
};

// A multi-line, word-wrapping text box; Tab moves the focus on, Enter starts
// a new line. Its text has CR LF between lines. Characters without a
// Windows-1252 code are left out with a beep, however they arrive; what goes
// beyond MaxLength is cut off, as a one-line box cuts what goes beyond its own.
class TMemo : public TWinControl<QPlainTextEdit> {
    Q_OBJECT
public:
    // What the platform's multi-line box held: its text with CR LF between lines, as Text has it.
    static constexpr int MaxLength = 32767;

    explicit TMemo(QWidget* parent = nullptr);

    ShortString Text() const;
    void SetText(std::string_view text);

    // Puts text in place of the characters from start to end, as a paste puts it in.
    void ReplaceText(int start, int end, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // What of text fits in place of what the cursor selects.
    QString Fitting(const QString& text, const QTextCursor& replaced) const;
    QString Fitting(const QString& text) const { return Fitting(text, textCursor()); }
    void ChooseWrap();
    void WrapFor(const QString& incoming);
};

class TComboBox;

// The entry list of a combo box, a view on the box's own items.
class TComboBoxItems {
public:
    int Count() const;
    ShortString Strings(int index) const;
    ShortString operator[](int index) const { return Strings(index); }
    // A new entry goes to the end; the list never sorts.
    int Add(std::string_view entry);
    void Delete(int index);
    // Also empties the box's text, as the platform's combo box does.
    void Clear();

private:
    friend class TComboBox;
    explicit TComboBoxItems(TComboBox& box) : box_(box) {}
    TComboBox& box_;
};

// An editable drop-down combo box: OnChange only for the user's typing or
// picking; texts, entries and selections set by our code raise nothing. The
// list changes only through Items (no insertion on Enter, no completion).
class TComboBox : public TWinControl<QComboBox> {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    ShortString Text() const;
    void SetText(std::string_view text);
    void SetMaxLength(int length);

    TComboBoxItems Items() { return TComboBoxItems(*this); }
    int ItemIndex() const { return currentIndex(); }
    // Selecting an entry puts its text into the edit field; -1 empties it.
    void SetItemIndex(int index);

    // The layout adds the built-in entries; none of them starts selected.
    void Loaded() override;

    TNotifyEvent OnChange;

private:
    friend class TComboBoxItems;
    void UserChanged();
};

// What a list box shows: the owner of the entries gives their labels, so
// that the box keeps no copy of the list.
class TListSource {
public:
    virtual int Count() const = 0;
    virtual ShortString LabelAt(int position) const = 0;

protected:
    ~TListSource() = default;
};

// A single-selection list box over a TListSource: OnClick when the user
// selects an entry with the mouse or the keyboard; a selection set by our code
// raises nothing. The owner tells it of every change of the source.
class TListBox : public TWinControl<QListView> {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);
    ~TListBox() override;

    void SetSource(const TListSource* source);
    void ItemInserted(int position);
    void ItemRemoved(int position);
    void ItemsReset();

    int Count() const;
    // -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    class Model;
    void Refresh(int selection);
    void UserSelected();

    Model* model_;
    bool settingSelection_ = false;
    bool userSelectedDuringPress_ = false;
};

// A radio button: checking one unchecks its siblings; the button that becomes
// checked raises OnClick, clicked or set; the unchecked one raises nothing.
// The checked button of the group is its one tab stop, however it became
// checked, and a click anywhere in the button's box checks it.
class TRadioButton : public TWinControl<QRadioButton> {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void KeepTabStop();

    bool settingChecked_ = false;
};

// A push button. Enter presses the focused button; elsewhere in the form it
// presses the form's default button (TForm). A button with a ModalResult ends
// the modal display of its form with that result.
class TButton : public TWinControl<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TButton(QWidget* parent = nullptr);

    // What a press does: the modal result, then OnClick.
    void Click();

    bool Default() const { return default_; }
    void SetDefault(bool isDefault) { default_ = isDefault; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    TNotifyEvent OnClick;

private:
    bool default_ = false;
    int modalResult_ = 0;
};

// A plain caption; never takes the focus. As the platform's labels do, a
// single-line label grows to show its whole caption in the screen's font.
class TLabel : public QLabel, public TControl {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitCaption();
    bool fitted_ = false;
};

// A framed group of controls with a caption.
class TGroupBox : public QGroupBox, public TControl {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr) : QGroupBox(parent), TControl(this) {}
};

}  // namespace vcl
