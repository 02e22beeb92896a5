// What a screen reader hears: every control of the window by the caption of its
// label, the picture buttons by their hints, the status line as a status line.

#include "WindowFixture.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <QAccessible>
#include <QLabel>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct NameRow {
    const char* control;
    const char* name;
    QAccessible::Role role;
};

const std::vector<NameRow> AccessibleNames = {
    {"NewBtn", "New", QAccessible::Button},
    {"SaveBtn", "Save", QAccessible::Button},
    {"ExitBtn", "Exit", QAccessible::Button},
    {"CName", "Component Name", QAccessible::EditableText},
    {"CBase", "Base Class", QAccessible::ComboBox},
    {"CGroup", "Toolbar Group", QAccessible::ComboBox},
    {"CComment", "Comment", QAccessible::EditableText},
    {"PBox", "Properties", QAccessible::List},
    {"CProp", "Property", QAccessible::EditableText},
    {"PType", "Type", QAccessible::ComboBox},
    {"PRead", "Read", QAccessible::EditableText},
    {"PWrite", "Write", QAccessible::EditableText},
    {"PDefault", "Default", QAccessible::EditableText},
    {"BPublish", "Published", QAccessible::RadioButton},
    {"BPublic", "Public", QAccessible::RadioButton},
    {"PAdd", "Add", QAccessible::Button},
    {"PRemove", "Remove", QAccessible::Button},
};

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

TEST_F(AccessibleNamesTest, TheStatusLineReadsAsOneWithItsText)
{
    auto* statusLine = MainForm->findChild<vcl::TPanel*>("StatusBar");
    ASSERT_NE(statusLine, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(statusLine);
    EXPECT_EQ(accessible->role(), QAccessible::StatusBar);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Control("SpeedPanel"))->role(), QAccessible::Client);

    EXPECT_EQ(accessible->text(QAccessible::Name), QString());
    // The panel reads its caption afresh; the offscreen platform has no bridge that the change event reaches.
    statusLine->SetCaption("Enter the new component name here");
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Enter the new component name here"));
}
