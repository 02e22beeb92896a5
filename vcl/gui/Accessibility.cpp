#include "Accessibility.h"

#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Windows1252Text.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace vcl {

namespace {

// The application's title, as the application object gives it.
std::function<std::string()> ApplicationTitle;

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// The layout names each control after the caption of its label, and by that a control finds its
// label and a label its control, among the widgets beside them. Nothing ties them otherwise: the
// labels stay plain captions, with no focus target.
TLabel* CaptionOf(const QWidget& control)
{
    const QString name = control.accessibleName();
    if (name.isEmpty() || !control.parentWidget()) return nullptr;
    for (TLabel* label : control.parentWidget()->findChildren<TLabel*>(Qt::FindDirectChildrenOnly))
        if (label->text() == name) return label;
    return nullptr;
}

QWidget* CaptionedBy(const TLabel& label)
{
    if (label.text().isEmpty() || !label.parentWidget()) return nullptr;
    for (QWidget* sibling : label.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(sibling) || !dynamic_cast<TControl*>(sibling)) continue;
        if (sibling->accessibleName() == label.text()) return sibling;
    }
    return nullptr;
}

// Qt's relations of the control, and its caption label as its label.
Relations WithCaption(Relations relations, const QWidget& control, QAccessible::Relation match)
{
    if (!match.testFlag(QAccessible::Label)) return relations;
    if (TLabel* label = CaptionOf(control))
        relations.append({QAccessible::queryAccessibleInterface(label), QAccessible::Label});
    return relations;
}

// A caption reads as static text, its caption as its name, and names the control it captions.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText), label_(label) {}

    // Not Qt's fallback for a name, the title of the group box the label stands in.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        return label_->accessibleName().isEmpty() ? label_->text() : label_->accessibleName();
    }
    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations = QAccessibleWidget::relations(match);
        if (!match.testFlag(QAccessible::Labelled)) return relations;
        if (QWidget* control = CaptionedBy(*label_))
            relations.append({QAccessible::queryAccessibleInterface(control), QAccessible::Labelled});
        return relations;
    }

private:
    TLabel* label_;
};

// A status line reads as one; its name is its caption, set as the caption changes.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel), panel_(panel) {}

    QAccessible::Role role() const override
    {
        return panel_->StatusLine() ? QAccessible::StatusBar : QAccessibleWidget::role();
    }

private:
    TPanel* panel_;
};

// Qt on Linux reads a combo box's text as its name and leaves the name to a
// label that focuses it; ours have no such label, so the name is the layout's.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(TComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox), box_(box) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) return box_->currentText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = box_->isEditable();
        return state;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction()) box_->showPopup();
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return WithCaption(QAccessibleWidget::relations(match), *box_, match);
    }

private:
    TComboBox* box_;
};

// The caption as read aloud: "&" marks the mnemonic, "&&" stands for "&".
QString WithoutMnemonic(const QString& caption)
{
    QString read;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (caption[at] == u'&' && ++at == caption.size()) break;
        read.append(caption[at]);
    }
    return read;
}

// A radio button reads as Qt's own does, but its box is the whole stored place, where it takes a
// click (TRadioButton); Qt's reading gives only the indicator and the text.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(TRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton), button_(button)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button_->accessibleName().isEmpty()) return WithoutMnemonic(button_->text());
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button_->isChecked();
        state.pressed = button_->isDown();
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (button_->isEnabled()) names << toggleAction();
        return names << QAccessibleWidget::actionNames();
    }
    // As a click checks it: a checked button stays checked.
    void doAction(const QString& action) override
    {
        if (action != toggleAction()) QAccessibleWidget::doAction(action);
        else if (button_->isEnabled()) button_->click();
    }

private:
    TRadioButton* button_;
};

// The text of an edit box or memo read and edited as Qt reads and edits it; a relation to its
// caption is what Qt's own reading cannot give without a focus target. What assistive technology
// writes into the box goes in as typed or pasted text does, by the box's own rules.
class TextAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? Whole() : QAccessibleWidget::text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        replaceText(0, characterCount(), text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return WithCaption(QAccessibleWidget::relations(match), *widget(), match);
    }

    // QAccessibleTextInterface
    QString text(int startOffset, int endOffset) const override
    {
        return Whole().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Whole().size()); }
    int selectionCount() const override
    {
        int start = 0;
        int end = 0;
        Selection(&start, &end);
        return start != end ? 1 : 0;
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0) Selection(startOffset, endOffset);
    }
    void addSelection(int startOffset, int endOffset) override { Select(startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0) Select(cursorPosition(), cursorPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0) Select(startOffset, endOffset);
    }
    void scrollToSubstring(int startIndex, int) override { setCursorPosition(startIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

protected:
    virtual QString Whole() const = 0;
    virtual void Selection(int* start, int* end) const = 0;
    virtual void Select(int start, int end) = 0;
};

class EditAccessible : public TextAccessible {
public:
    explicit EditAccessible(TEdit* edit) : TextAccessible(edit, QAccessible::EditableText), edit_(edit) {}

    int cursorPosition() const override { return edit_->cursorPosition(); }
    void setCursorPosition(int position) override { edit_->setCursorPosition(position); }
    QRect characterRect(int offset) const override
    {
        const QString character = text(offset, offset + 1);
        if (character.isEmpty()) return QRect();
        // Measured from the cursor, which Qt places where the box has scrolled to.
        const QFontMetrics metrics(edit_->font());
        const QString whole = Whole();
        const QRect cursor = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = cursor.x() + metrics.horizontalAdvance(whole.left(offset)) -
            metrics.horizontalAdvance(whole.left(edit_->cursorPosition()));
        QRect place(x, cursor.y(), metrics.horizontalAdvance(character), metrics.height());
        place.moveTo(edit_->mapToGlobal(place.topLeft()));
        return place;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit_->cursorPositionAt(edit_->mapFromGlobal(point));
    }
    // Through the box's own editing, so that its validator takes the text and its change event runs.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (edit_->isReadOnly() || (startOffset == endOffset && text.isEmpty())) return;
        edit_->setSelection(startOffset, endOffset - startOffset);
        if (text.isEmpty()) edit_->del();
        else edit_->insert(text);
    }

protected:
    QString Whole() const override { return edit_->text(); }
    void Selection(int* start, int* end) const override
    {
        if (!edit_->hasSelectedText()) return;
        *start = edit_->selectionStart();
        *end = edit_->selectionEnd();
    }
    void Select(int start, int end) override { edit_->setSelection(start, end - start); }

private:
    TEdit* edit_;
};

class MemoAccessible : public TextAccessible {
public:
    explicit MemoAccessible(TMemo* memo) : TextAccessible(memo, QAccessible::EditableText), memo_(memo) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = TextAccessible::state();
        state.multiLine = true;
        return state;
    }
    int cursorPosition() const override { return memo_->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = memo_->textCursor();
        cursor.setPosition(std::clamp(position, 0, characterCount()));
        memo_->setTextCursor(cursor);
    }
    QRect characterRect(int offset) const override
    {
        const QString character = text(offset, offset + 1);
        if (character.isEmpty()) return QRect();
        QTextCursor at(memo_->document());
        at.setPosition(offset);
        QRect place = memo_->cursorRect(at);
        place.setWidth(QFontMetrics(memo_->font()).horizontalAdvance(character));
        place.moveTo(memo_->viewport()->mapToGlobal(place.topLeft()));
        return place;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return memo_->cursorForPosition(memo_->viewport()->mapFromGlobal(point)).position();
    }
    // By the memo's rules, as when it is pasted: what it cannot hold is left out with a beep, what
    // goes beyond its length is cut off.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (!memo_->isReadOnly()) memo_->ReplaceText(startOffset, endOffset, text);
    }

protected:
    QString Whole() const override { return memo_->toPlainText(); }
    void Selection(int* start, int* end) const override
    {
        const QTextCursor cursor = memo_->textCursor();
        if (!cursor.hasSelection()) return;
        *start = cursor.selectionStart();
        *end = cursor.selectionEnd();
    }
    void Select(int start, int end) override
    {
        QTextCursor cursor = memo_->textCursor();
        cursor.setPosition(std::clamp(start, 0, characterCount()));
        cursor.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        memo_->setTextCursor(cursor);
    }

private:
    TMemo* memo_;
};

// The application reads by its title, the name the desktop shows for it; Qt's would be the
// program's file name.
class ApplicationAccessible : public QAccessibleApplication {
public:
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && ApplicationTitle) {
            const std::string title = ApplicationTitle();
            if (!title.empty()) return DecodeWindows1252(title);
        }
        return QAccessibleApplication::text(kind);
    }
};

// A menu item reads as Qt's own does (its caption without the "&", its shortcut or mnemonic, its
// states, press or show-menu) and carries its long hint as its description, as the controls do.
// Qt's own menu item reading is not public, so the item is read here whole.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QAction* item, QWidget* owner) : item_(item), owner_(owner) {}

    bool isValid() const override { return item_ && owner_; }
    QObject* object() const override { return item_; }
    QWindow* window() const override { return owner_ ? owner_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_); }
    int childCount() const override { return item_->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && item_->menu() ? QAccessible::queryAccessibleInterface(item_->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && item_->menu() && child->object() == item_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QRect rect() const override
    {
        QRect place;
        if (auto* menu = qobject_cast<QMenu*>(owner_)) place = menu->actionGeometry(item_);
        if (auto* bar = qobject_cast<QMenuBar*>(owner_)) place = bar->actionGeometry(item_);
        return place.isNull() ? place : QRect(owner_->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override
    {
        return item_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !owner_->isVisible() || !item_->isVisible();
        if (auto* menu = qobject_cast<QMenu*>(owner_)) state.focused = menu->activeAction() == item_;
        if (auto* bar = qobject_cast<QMenuBar*>(owner_)) state.focused = bar->activeAction() == item_;
        state.disabled = item_->isSeparator() || !item_->isEnabled();
        state.checkable = item_->isCheckable();
        state.checked = item_->isChecked();
        return state;
    }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return WithoutMnemonic(item_->text());
        case QAccessible::Accelerator:
            if (!item_->shortcut().isEmpty()) return item_->shortcut().toString();
            return QKeySequence::mnemonic(item_->text()).toString(QKeySequence::NativeText);
        case QAccessible::Description:
            return GetLongHint(HintOf(*item_));
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (item_->isSeparator()) return {};
        return {item_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!item_->isEnabled()) return;
        if (name == pressAction()) item_->trigger();
        if (name != showMenuAction()) return;
        if (item_->menu() && item_->menu()->isVisible()) item_->menu()->hide();
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_)) bar->setActiveAction(item_);
        else if (auto* menu = qobject_cast<QMenu*>(owner_)) menu->setActiveAction(item_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAction> item_;
    QPointer<QWidget> owner_;
};

// The menu or menu bar an item stands in; nothing for an item of no menu.
QWidget* MenuOf(const QAction& item)
{
    for (QObject* associated : item.associatedObjects())
        if (qobject_cast<QMenu*>(associated) || qobject_cast<QMenuBar*>(associated))
            return static_cast<QWidget*>(associated);
    return nullptr;
}

QAccessibleInterface* LayerInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("vcl::TLabel")) return new LabelAccessible(static_cast<TLabel*>(object));
    if (className == QLatin1String("vcl::TEdit")) return new EditAccessible(static_cast<TEdit*>(object));
    if (className == QLatin1String("vcl::TMemo")) return new MemoAccessible(static_cast<TMemo*>(object));
    if (className == QLatin1String("vcl::TPanel")) return new PanelAccessible(static_cast<TPanel*>(object));
    if (className == QLatin1String("vcl::TComboBox")) return new ComboBoxAccessible(static_cast<TComboBox*>(object));
    if (className == QLatin1String("vcl::TRadioButton"))
        return new RadioButtonAccessible(static_cast<TRadioButton*>(object));
    if (className == QLatin1String("vcl::TApplication")) return new ApplicationAccessible;
    if (className == QLatin1String("QAction")) {
        if (QWidget* menu = MenuOf(*static_cast<QAction*>(object)))
            return new MenuItemAccessible(static_cast<QAction*>(object), menu);
    }
    // A form shown as a dialog box reads as one, not as a frame; other forms are Qt's main windows.
    if (className == QLatin1String("vcl::TForm") && static_cast<QWidget*>(object)->windowType() == Qt::Dialog)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces(std::function<std::string()> applicationTitle)
{
    ApplicationTitle = std::move(applicationTitle);
    // Installed after Qt's own, so that it is asked first.
    QAccessible::installFactory(LayerInterface);
}

}  // namespace vcl
