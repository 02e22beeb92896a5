// What assistive technology reads from the layer's controls and does through them, read back
// from the controls themselves: the text of an edit box and of a memo, a combo box, and a caption
// label tied to the control named after it.

#include "Fixture.h"
#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QFontMetrics>

#include <utility>

namespace {

// Reads the control directly instead of through its reading, so an edit made by the reading is
// checked against what the box really holds.
QString Shown(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    // Whatever is not a line edit is taken for a plain text edit without a check, so a box of a
    // third kind must not be passed here.
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

// Both ends start at -1, so a reading that leaves them unwritten can't pass for the (0, 0)
// expected where there is no selection.
std::pair<int, int> Selected(QAccessibleTextInterface* text, int index)
{
    int start = -1;
    int end = -1;
    text->selection(index, &start, &end);
    return {start, end};
}

// Each pair carries its kind as flags, hence the test by bit rather than by equality. The order of
// the pairs is kept, so comparing the result with a list also checks the order.
QList<QObject*> Related(QAccessibleInterface* reading, QAccessible::Relation relation)
{
    QList<QObject*> objects;
    for (const auto& [other, kind] : reading->relations(relation))
        if (kind & relation) objects << other->object();
    return objects;
}

}  // namespace

TEST_F(GuiLayer, TheTextOfAnEditBoxOrAMemoIsReadAndEditedThroughItsReading)
{
    // Both boxes go through the same steps, and each step works on the text the one before it
    // left.
    for (QWidget* box : std::vector<QWidget*>{form->Edit1, form->Memo1}) {
        SCOPED_TRACE(box->objectName().toStdString());
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(reading, nullptr);
        QAccessibleTextInterface* text = reading->textInterface();
        QAccessibleEditableTextInterface* editable = reading->editableTextInterface();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(editable, nullptr);
        EXPECT_TRUE(reading->state().editable);
        EXPECT_TRUE(reading->state().selectableText);
        EXPECT_EQ(reading->state().multiLine, box == form->Memo1);

        // Gives the next call something to replace: on an empty box, inserting and replacing would
        // look the same.
        reading->setText(QAccessible::Value, QStringLiteral("held"));
        // What the box held goes.
        reading->setText(QAccessible::Value, QStringLiteral("abcdef"));
        EXPECT_EQ(Shown(box), "abcdef");
        EXPECT_EQ(reading->text(QAccessible::Value), "abcdef");
        EXPECT_EQ(text->characterCount(), 6);
        // The end offset is exclusive: 2 to 5 takes the characters at 2, 3 and 4.
        EXPECT_EQ(text->text(2, 5), "cde");

        text->setCursorPosition(3);
        EXPECT_EQ(text->cursorPosition(), 3);
        EXPECT_EQ(text->selectionCount(), 0);
        // Without a selection both ends read 0, although the cursor stands at 3.
        EXPECT_EQ(Selected(text, 0), std::pair(0, 0));
        text->setSelection(0, 1, 4);
        EXPECT_EQ(text->selectionCount(), 1);
        EXPECT_EQ(Selected(text, 0), std::pair(1, 4));
        EXPECT_EQ(Selected(text, 1), std::pair(0, 0));  // there is one selection only
        text->removeSelection(0);
        EXPECT_EQ(text->selectionCount(), 0);
        text->addSelection(2, 3);
        EXPECT_EQ(Selected(text, 0), std::pair(2, 3));
        // Scrolling to a range also puts the cursor at its start.
        text->scrollToSubstring(5, 6);
        EXPECT_EQ(text->cursorPosition(), 5);

        // Removes offsets 1 and 2, "bc", from "abcdef". The insertion then goes in front of "d",
        // and the replacement turns "aX" into "Z".
        editable->deleteText(1, 3);
        EXPECT_EQ(Shown(box), "adef");
        editable->insertText(1, QStringLiteral("XY"));
        EXPECT_EQ(Shown(box), "aXYdef");
        editable->replaceText(0, 2, QStringLiteral("Z"));
        EXPECT_EQ(Shown(box), "ZYdef");

        // A read-only box takes nothing from the reading.
        box->setProperty("readOnly", true);
        // Any one of these four calls getting through would show in the text: the insertion alone,
        // for example, would give "noZYdef".
        editable->insertText(0, QStringLiteral("no"));
        editable->deleteText(0, 2);
        editable->replaceText(0, 1, QStringLiteral("no"));
        reading->setText(QAccessible::Value, QStringLiteral("no"));
        EXPECT_EQ(Shown(box), "ZYdef");
        box->setProperty("readOnly", false);

        // Each character has its place on the screen, one after the other, and is found there again.
        const QFontMetrics metrics(box->font());
        // The text is still "ZYdef", so offset 0 is "Z" and offset 2 is "d", which starts where
        // "ZY" ends.
        const QRect first = text->characterRect(0);
        const QRect third = text->characterRect(2);
        EXPECT_EQ(first.width(), metrics.horizontalAdvance(QLatin1Char('Z')));
        EXPECT_EQ(third.width(), metrics.horizontalAdvance(QLatin1Char('d')));
        EXPECT_EQ(third.x() - first.x(), metrics.horizontalAdvance(QStringLiteral("ZY")));
        // The rectangles are in screen coordinates and must be mapped back before they are
        // compared with the box.
        EXPECT_TRUE(box->rect().contains(box->mapFromGlobal(third.center())));
        // One pixel inside the left edge keeps the point clearly nearer to the start of "d" than
        // to its end.
        EXPECT_EQ(text->offsetAtPoint(third.topLeft() + QPoint(1, third.height() / 2)), 2);
        // Offset 5 is the length of the text, one past the last character.
        EXPECT_TRUE(text->characterRect(5).isNull());
    }
}

TEST_F(GuiLayer, AComboBoxReadsItsTextAndOpensItsListForTheReading)
{
    // "Gamma" is not among the form's built-in entries, so the value read below has to come from
    // the text and not from a selected entry.
    form->Combo1->SetText("Gamma");
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(form->Combo1);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->role(), QAccessible::ComboBox);
    EXPECT_EQ(reading->text(QAccessible::Value), "Gamma");
    EXPECT_TRUE(reading->state().editable);
    ASSERT_NE(reading->actionInterface(), nullptr);
    const QString open = QAccessibleActionInterface::showMenuAction();
    EXPECT_EQ(reading->actionInterface()->actionNames(), QStringList{open});
    // An action that is not among the offered names does nothing. It is tried while the list is
    // still closed, as an open list would hide the difference.
    reading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(form->Combo1->view()->isVisible());
    reading->actionInterface()->doAction(open);
    EXPECT_TRUE(form->Combo1->view()->isVisible());
    form->Combo1->hidePopup();
}

TEST_F(GuiLayer, ACaptionLabelAndTheControlNamedAfterItNameEachOther)
{
    auto* caption = new vcl::TLabel(form->Edit1->parentWidget());
    caption->setText(QStringLiteral("Caption"));
    // A label without text captions nothing, not even a control without a name.
    auto* blank = new vcl::TLabel(form->Edit1->parentWidget());
    // Two controls bear the caption's text as their name: the label leads only to the first, yet
    // both lead back to the label.
    form->Edit1->setAccessibleName(QStringLiteral("Caption"));
    form->Combo1->setAccessibleName(QStringLiteral("Caption"));

    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(caption);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    EXPECT_EQ(label->text(QAccessible::Name), "Caption");
    // The first control named after it, in the order of the widgets.
    EXPECT_EQ(Related(label, QAccessible::Labelled), QList<QObject*>{form->Edit1});
    // The relation has a direction: a label has no label of its own, and a control labels nothing.
    EXPECT_TRUE(Related(label, QAccessible::Label).isEmpty());
    EXPECT_EQ(
        Related(QAccessible::queryAccessibleInterface(form->Edit1), QAccessible::Label), QList<QObject*>{caption});
    EXPECT_EQ(
        Related(QAccessible::queryAccessibleInterface(form->Combo1), QAccessible::Label), QList<QObject*>{caption});
    EXPECT_TRUE(Related(QAccessible::queryAccessibleInterface(form->Edit1), QAccessible::Labelled).isEmpty());
    // Edit2 has been given no name here, so an empty name must not match the empty text of the
    // blank label.
    EXPECT_TRUE(Related(QAccessible::queryAccessibleInterface(form->Edit2), QAccessible::Label).isEmpty());
    EXPECT_TRUE(Related(QAccessible::queryAccessibleInterface(blank), QAccessible::Labelled).isEmpty());

    // A label given a name of its own reads by that name.
    caption->setAccessibleName(QStringLiteral("Other"));
    // The reading was fetched before the name was set, so it has to answer from the label's
    // present state; the text itself is still "Caption".
    EXPECT_EQ(label->text(QAccessible::Name), "Other");
}
