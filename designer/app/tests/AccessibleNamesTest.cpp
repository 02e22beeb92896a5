// What a screen reader hears: every control of the window by the caption of its
// label, tied to that label, with its hint as its description; the picture buttons
// by their hints, the status line as a status line, the About box's icon by name,
// the application by the name its desktop entry shows.

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "WindowFixture.h"
#include "Windows1252Text.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct NameRow {
    const char* control;
    const char* name;
    QAccessible::Role role;
    // The long hint, or where it is empty what Qt reads instead: the tooltip.
    const char* description;
};

const std::vector<NameRow> AccessibleNames = {
    {"NewBtn", "New", QAccessible::Button, ""},
    {"SaveBtn", "Save", QAccessible::Button, "Save"},
    {"ExitBtn", "Exit", QAccessible::Button, "Exit"},
    {"CName", "Component Name", QAccessible::EditableText, "Enter the new component name here"},
    {"CBase", "Base Class", QAccessible::ComboBox, "Select the base class for the new component"},
    {"CGroup", "Toolbar Group", QAccessible::ComboBox,
        "Select the toolbar group where you want to install the component"},
    {"CComment", "Comment", QAccessible::EditableText, "Enter a comment (don't use {})"},
    {"PBox", "Properties", QAccessible::List, "These properties are in your new component"},
    {"CProp", "Property", QAccessible::EditableText, "Enter a property name"},
    {"PType", "Type", QAccessible::ComboBox, "Select the type for the current property"},
    {"PRead", "Read", QAccessible::EditableText,
        "Enter a field name, a read function, or leave blank for a write-only property"},
    {"PWrite", "Write", QAccessible::EditableText,
        "Enter a field name, a write function, or leave blank for a read-only property"},
    {"PDefault", "Default", QAccessible::EditableText,
        "Enter the default value (for ordinal and small set types only)"},
    {"BPublish", "Published", QAccessible::RadioButton, "Select for a published property (available at design time)"},
    {"BPublic", "Public", QAccessible::RadioButton, "Select to create a public (run-time) property"},
    {"PAdd", "Add", QAccessible::Button, "Press to add the property to the list"},
    {"PRemove", "Remove", QAccessible::Button, "Press to remove the highlighted property"},
};

// Each caption label and the control it captions.
const std::vector<std::pair<const char*, const char*>> Captions = {
    {"Label1", "CName"},
    {"Label2", "CBase"},
    {"Label3", "CGroup"},
    {"Label4", "CComment"},
    {"Label5", "CProp"},
    {"Label6", "PType"},
    {"Label7", "PRead"},
    {"Label8", "PWrite"},
    {"Label9", "PDefault"},
};

// The objects that an interface names with the given relation.
QList<QObject*> Related(QAccessibleInterface* accessible, QAccessible::Relation relation)
{
    QList<QObject*> objects;
    for (const auto& [other, kind] : accessible->relations(relation))
        if (kind == relation && other) objects.append(other->object());
    return objects;
}

QWidget* Control(const char* name) { return MainForm->findChild<QWidget*>(QString::fromLatin1(name)); }

class AccessibleNamesTest : public WindowTest {};

}  // namespace

TEST_F(AccessibleNamesTest, EveryControlReadsWithTheCaptionOfItsLabel)
{
    for (const NameRow& row : AccessibleNames) {
        QWidget* control = Control(row.control);
        ASSERT_NE(control, nullptr) << row.control;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << row.control;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(row.name)) << row.control;
        EXPECT_EQ(accessible->role(), row.role) << row.control;
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromLatin1(row.description)) << row.control;
    }
    // A combo box named by its label still reads its text as its value.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Control("CBase"))->text(QAccessible::Value), "TComponent");
}

// A control added to the layout later must come with a name and a row above.
TEST_F(AccessibleNamesTest, NoControlOfTheLayoutIsLeftWithoutAName)
{
    for (QWidget* widget : MainForm->findChildren<QWidget*>()) {
        if (!dynamic_cast<vcl::TControl*>(widget) || qobject_cast<QLabel*>(widget)) continue;
        // The group box reads by its title, the tool bar panel holds the buttons, the status line by its text.
        if (qobject_cast<vcl::TGroupBox*>(widget) || qobject_cast<vcl::TPanel*>(widget)) continue;
        const std::string name = widget->objectName().toStdString();
        const auto row = std::find_if(AccessibleNames.begin(), AccessibleNames.end(),
            [&](const NameRow& candidate) { return name == candidate.control; });
        EXPECT_NE(row, AccessibleNames.end()) << name << " has no row of accessible names";
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty()) << name;
    }
}

TEST_F(AccessibleNamesTest, LabelsStayPlainCaptions)
{
    for (auto* label : MainForm->findChildren<vcl::TLabel*>()) {
        EXPECT_EQ(label->buddy(), nullptr) << label->objectName().toStdString();
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
    }
}

TEST_F(AccessibleNamesTest, EachCaptionLabelAndItsControlNameEachOther)
{
    for (const auto& [labelName, controlName] : Captions) {
        SCOPED_TRACE(labelName);
        auto* label = MainForm->findChild<vcl::TLabel*>(QString::fromLatin1(labelName));
        QWidget* control = Control(controlName);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* labelReading = QAccessible::queryAccessibleInterface(label);
        EXPECT_EQ(labelReading->role(), QAccessible::StaticText);
        EXPECT_EQ(labelReading->text(QAccessible::Name), label->text());
        EXPECT_EQ(Related(labelReading, QAccessible::Labelled), QList<QObject*>{control});
        // Inside the group box its title labels the control too, as Qt has it.
        const QList<QObject*> labels = Related(QAccessible::queryAccessibleInterface(control), QAccessible::Label);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), label), 1);
        EXPECT_EQ(labels.size(), control->parentWidget() == MainForm->GroupBox1 ? 2 : 1);
    }
    // A control without a caption label has none, and a label that captions no control labels nothing.
    for (const char* uncaptioned : {"PBox", "BPublish", "PAdd", "SaveBtn"}) {
        const QList<QObject*> labels =
            Related(QAccessible::queryAccessibleInterface(Control(uncaptioned)), QAccessible::Label);
        EXPECT_TRUE(std::none_of(labels.begin(), labels.end(), [](QObject* o) { return qobject_cast<QLabel*>(o); }))
            << uncaptioned;
    }
    for (auto* label : AboutBox->findChildren<vcl::TLabel*>()) {
        EXPECT_TRUE(Related(QAccessible::queryAccessibleInterface(label), QAccessible::Labelled).isEmpty())
            << label->objectName().toStdString();
    }
}

TEST_F(AccessibleNamesTest, TheAboutBoxIconHasAName)
{
    QAccessibleInterface* icon = QAccessible::queryAccessibleInterface(AboutBox->ProgramIcon);
    EXPECT_EQ(icon->role(), QAccessible::Graphic);
    EXPECT_EQ(icon->text(QAccessible::Name), QStringLiteral("Program icon"));
}

TEST_F(AccessibleNamesTest, TheApplicationReadsByTheNameOfItsDesktopEntry)
{
    QFile entry(QStringLiteral(TORWICK_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString shown;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Name="))) shown = line.mid(5);
    }
    ASSERT_EQ(shown, QStringLiteral("Kelvane"));

    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    EXPECT_EQ(application->text(QAccessible::Name), shown);
    // Still the root that holds the window.
    bool holdsTheWindow = false;
    for (int child = 0; child < application->childCount(); ++child)
        holdsTheWindow = holdsTheWindow || application->child(child)->object() == MainForm;
    EXPECT_TRUE(holdsTheWindow);
}

// What assistive technology writes into a box goes in as typed text does: by the box's rules,
// with its change event.
TEST_F(AccessibleNamesTest, TextWrittenThroughTheReadingFollowsTheBoxRules)
{
    QAccessibleInterface* name = QAccessible::queryAccessibleInterface(MainForm->CName);
    auto* editable = name->editableTextInterface();
    auto* text = name->textInterface();
    ASSERT_NE(editable, nullptr);
    ASSERT_NE(text, nullptr);
    editable->insertText(0, QStringLiteral("TBlink\nTOther"));
    EXPECT_EQ(MainForm->CName->Text(), "TBlink");
    EXPECT_TRUE(MainForm->CProp->isEnabled());  // CNameChange ran
    EXPECT_EQ(name->text(QAccessible::Value), QStringLiteral("TBlink"));
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(text->text(1, 3), QStringLiteral("Bl"));
    EXPECT_EQ(text->cursorPosition(), 6);
    editable->deleteText(0, 6);
    EXPECT_EQ(MainForm->CName->Text(), "");
    EXPECT_FALSE(MainForm->CProp->isEnabled());

    int beeps = 0;
    vcl::OnBeep = [&beeps] { ++beeps; };
    QAccessibleInterface* comment = QAccessible::queryAccessibleInterface(MainForm->CComment);
    ASSERT_NE(comment->editableTextInterface(), nullptr);
    comment->editableTextInterface()->insertText(0, QString::fromUtf8("one\ntw\xE4\xB8\xADo"));
    vcl::OnBeep = nullptr;
    EXPECT_EQ(MainForm->CComment->Text(), "one\r\ntwo");
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(comment->state().multiLine);
    EXPECT_EQ(comment->textInterface()->text(4, 7), QStringLiteral("two"));
}

TEST_F(AccessibleNamesTest, TheStatusLineReadsAsOneWithItsText)
{
    auto* statusLine = MainForm->findChild<vcl::TPanel*>("StatusBar");
    ASSERT_NE(statusLine, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(statusLine);
    EXPECT_EQ(accessible->role(), QAccessible::StatusBar);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Control("SpeedPanel"))->role(), QAccessible::Client);

    EXPECT_EQ(accessible->text(QAccessible::Name), QString());
    // The name is the widget's own, so that setting it raises the name-change event; the offscreen
    // platform has no bridge that the event reaches, and the panel reads its caption afresh.
    statusLine->SetCaption("Enter the new component name here");
    EXPECT_EQ(statusLine->accessibleName(), QStringLiteral("Enter the new component name here"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Enter the new component name here"));
}

// A screen reader is given the box where the button takes a click: its whole stored place.
TEST_F(AccessibleNamesTest, TheRadioButtonsReadWithTheirWholeStoredBox)
{
    const int dpi = MainForm->ScreenDpi();
    for (vcl::TRadioButton* button : {MainForm->BPublish, MainForm->BPublic}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QRect box = QAccessible::queryAccessibleInterface(button)->rect();
        EXPECT_EQ(box, QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        EXPECT_EQ(box.size(), QSize(vcl::TForm::Scaled(113, dpi), vcl::TForm::Scaled(17, dpi)));
    }
}
