// The main window as the layout builds it: places, captions, hints, tab
// order, the first-start state and the status line.

#include "WindowFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Compares the window that the fixture has started with tables of expected values, one row for a
// control and one for a menu item. The rows are matched by object name, and the tab numbers of the
// control table also give the expected focus chain, so a change of layout is entered in one place.
// The remaining tests check the lists and texts of a first start, and the status line as the
// pointer, the window's leave event or a highlighted menu item changes it. Places are scaled from
// the table's unit to the screen before they are compared.
struct ControlRow {
    const char* name;
    const char* kind;
    int left, top, width, height;
    const char* caption;
    const char* hint;
    int tab;  // among its siblings; -1 where the control takes no focus
    bool enabled;
};

// Places in the layout's unit (120 pixels per inch), relative to the container.
const std::vector<ControlRow> MainFormControls = {
    {"SpeedPanel", "vcl::TPanel", 0, 0, 627, 38, "", "", -1, true},
    {"NewBtn", "vcl::TSpeedButton", 16, 3, 31, 31, "", "", -1, true},
    {"SaveBtn", "vcl::TSpeedButton", 43, 3, 31, 31, "", "Save|", -1, true},
    {"ExitBtn", "vcl::TSpeedButton", 84, 3, 31, 31, "", "Exit|", -1, true},
    {"Label1", "vcl::TLabel", 8, 48, 142, 20, "Component Name", "", -1, true},
    {"CName", "vcl::TEdit", 8, 80, 233, 29, "", "Enter the new component name here", 2, true},
    {"Label2", "vcl::TLabel", 8, 128, 89, 20, "Base Class", "", -1, true},
    {"CBase", "TIniCombo", 8, 160, 233, 28, "TComponent", "Select the base class for the new component", 3, true},
    {"Label3", "vcl::TLabel", 8, 208, 115, 20, "Toolbar Group", "", -1, true},
    {"CGroup", "TIniCombo", 8, 240, 233, 28, "Samples",
        "Select the toolbar group where you want to install the component", 4, true},
    {"Label4", "vcl::TLabel", 8, 288, 76, 20, "Comment", "", -1, true},
    {"CComment", "vcl::TMemo", 8, 320, 233, 89, "", "Enter a comment (don't use {})", 5, true},
    {"GroupBox1", "vcl::TGroupBox", 264, 48, 353, 361, "Properties", "", 6, true},
    {"StatusBar", "vcl::TPanel", 0, 421, 627, 28, "", "", -1, true},
    {"PBox", "vcl::TListBox", 16, 32, 161, 233, "", "These properties are in your new component", 9, false},
    {"Label5", "vcl::TLabel", 192, 24, 70, 20, "Property", "", -1, true},
    {"CProp", "vcl::TEdit", 192, 45, 145, 29, "", "Enter a property name", 0, false},
    {"Label6", "vcl::TLabel", 192, 83, 39, 20, "Type", "", -1, true},
    {"PType", "TIniCombo", 192, 104, 145, 28, "", "Select the type for the current property", 1, false},
    {"Label7", "vcl::TLabel", 192, 141, 42, 20, "Read", "", -1, true},
    {"PRead", "vcl::TEdit", 192, 163, 145, 29, "",
        "Enter a field name, a read function, or leave blank for a write-only property", 2, false},
    {"Label8", "vcl::TLabel", 192, 200, 42, 20, "Write", "", -1, true},
    {"PWrite", "vcl::TEdit", 192, 221, 145, 29, "",
        "Enter a field name, a write function, or leave blank for a read-only property", 3, false},
    {"Label9", "vcl::TLabel", 192, 259, 58, 20, "Default", "", -1, true},
    {"PDefault", "vcl::TEdit", 192, 280, 145, 29, "", "Enter the default value (for ordinal and small set types only)",
        4, false},
    {"BPublish", "vcl::TRadioButton", 16, 272, 113, 17, "Published",
        "Select for a published property (available at design time)", 5, false},
    {"BPublic", "vcl::TRadioButton", 16, 296, 113, 17, "Public", "Select to create a public (run-time) property", 6,
        false},
    {"PAdd", "vcl::TButton", 16, 320, 89, 33, "&Add", "Press to add the property to the list", 7, false},
    {"PRemove", "vcl::TButton", 248, 320, 89, 33, "&Remove", "Press to remove the highlighted property", 8, false},
};

// Items are looked up by name below the whole window, so that one table serves both menus. An
// empty shortcut stands for none, since an empty key sequence turns into an empty string.
struct MenuRow {
    const char* name;
    const char* caption;
    const char* hint;
    const char* shortcut;
};

const std::vector<MenuRow> MainMenuItems = {
    {"New1", "&New", "", ""},
    {"SaveItem", "&Save...", "Save current file", ""},
    {"ExitItem", "E&xit", "Exit application", "Alt+X"},
    {"About1", "&About...", "", ""},
};

// Which call gives the text depends on the kind of widget, so the casts are tried until one fits.
// For boxes the user types in, the content counts as the caption: CBase gives TComponent. A widget
// that matches no cast, such as the list box, gives a null string, which Qt compares equal to the
// empty caption in the table.
QString CaptionOf(QWidget* widget)
{
    if (auto* panel = qobject_cast<vcl::TPanel*>(widget)) return QString::fromStdString(panel->Caption().Str());
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* edit = qobject_cast<vcl::TEdit*>(widget)) return edit->text();
    if (auto* combo = qobject_cast<vcl::TComboBox*>(widget)) return combo->currentText();
    if (auto* memo = qobject_cast<vcl::TMemo*>(widget)) return memo->toPlainText();
    return {};
}

// Reads the list behind the box, not its text field, and keeps empty entries, so that the blank
// last group is compared too.
QStringList Entries(vcl::TComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->Items().Count(); ++i) entries << QString::fromStdString(box->Items()[i].Str());
    return entries;
}

QString StatusLine() { return QString::fromStdString(MainForm->StatusBar->Caption().Str()); }

}  // namespace

TEST_F(WindowTest, EachControlHasThePlaceCaptionHintAndStateOfTheLayout)
{
    const int dpi = MainForm->ScreenDpi();
    const auto scaled = [dpi](int pixels) { return vcl::TForm::Scaled(pixels, dpi); };
    for (const ControlRow& row : MainFormControls) {
        SCOPED_TRACE(row.name);
        auto* widget = MainForm->findChild<QWidget*>(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.kind);
        const QRect place = widget->geometry();
        EXPECT_EQ(place.topLeft(), QPoint(scaled(row.left), scaled(row.top)));
        EXPECT_EQ(place.height(), scaled(row.height));
        // A label grows to show its caption in the screen's font; nothing else changes size.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(place.width(), ShownLabelWidth(*label, scaled(row.width)));
        } else {
            EXPECT_EQ(place.width(), scaled(row.width));
        }
        EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.caption));
        EXPECT_EQ(vcl::HintOf(*widget), QString::fromUtf8(row.hint));
        auto* control = dynamic_cast<vcl::TControl*>(widget);
        ASSERT_NE(control, nullptr);
        // The window's font, but for the status line's own.
        if (row.name != std::string("StatusBar")) {
            EXPECT_EQ(widget->font().pixelSize(), scaled(16));
            EXPECT_EQ(widget->font().family(), MainForm->centralWidget()->font().family());
        }
        EXPECT_EQ(control->Enabled(), row.enabled);
        // Tooltips: only the speed buttons with a short hint.
        const QString tooltip = widget->toolTip();
        EXPECT_EQ(tooltip,
            row.name == std::string("SaveBtn")       ? "Save"
                : row.name == std::string("ExitBtn") ? "Exit"
                                                     : "");
        if (row.tab < 0 && !qobject_cast<QGroupBox*>(widget) && !qobject_cast<vcl::TPanel*>(widget)) {
            // In braces: the expectation is an if of its own.
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
        }
        // Tool buttons are flat until the pointer is over them.
        if (auto* tool = qobject_cast<vcl::TSpeedButton*>(widget)) {
            // In braces: the expectation is an if of its own.
            EXPECT_TRUE(tool->autoRaise());
        }
    }

    EXPECT_EQ(MainForm->windowTitle(), "Brask Kelvane");
    // A single, fixed-size border: minimize and close, no maximize.
    EXPECT_EQ(MainForm->windowType(), Qt::Window);
    for (const Qt::WindowType flag :
        {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(MainForm->windowFlags().testFlag(flag)) << flag;
    EXPECT_FALSE(MainForm->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(MainForm->windowIcon().isNull());
    EXPECT_EQ(MainForm->centralWidget()->size(), QSize(scaled(627), scaled(449)));
    EXPECT_EQ(MainForm->minimumSize(), MainForm->maximumSize());
    EXPECT_EQ(MainForm->centralWidget()->font().pixelSize(), scaled(16));
    EXPECT_EQ(MainForm->StatusBar->font().pixelSize(), scaled(15));
    // The families asked for; a machine without them shows the desktop's own.
    EXPECT_EQ(MainForm->property("FontName").toString(), "System");
    EXPECT_EQ(MainForm->StatusBar->property("FontName").toString(), "MS Sans Serif");
    EXPECT_EQ(MainForm->StatusBar->Alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_TRUE(MainForm->StatusBar->StatusLine());
    EXPECT_EQ(MainForm->StatusBar->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(MainForm->SpeedPanel->frameShadow(), QFrame::Raised);
    for (vcl::TPanel* panel : {MainForm->StatusBar, MainForm->SpeedPanel})
        EXPECT_EQ(panel->frameShape(), QFrame::Panel);
    // The pictures of the tool buttons, in their own sizes; Save and Exit grey their own.
    for (const auto& [button, side, greyed] : std::vector<std::tuple<vcl::TSpeedButton*, int, bool>>{
             {MainForm->NewBtn, 19, false}, {MainForm->SaveBtn, 20, true}, {MainForm->ExitBtn, 20, true}}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->iconSize(), QSize(side, side));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->icon().availableSizes(QIcon::Disabled).isEmpty(), !greyed);
    }
    EXPECT_EQ(MainForm->DefaultButton(), MainForm->PAdd);
    EXPECT_EQ(MainForm->SaveDialog->property("Filter").toString(), "Pascal Source (*.PAS)|*.PAS|All files (*.*)|*.*");
    using Dialog = vcl::TSaveDialog;
    EXPECT_EQ(MainForm->SaveDialog->Options(),
        Dialog::TOptions(
            Dialog::ofOverwritePrompt | Dialog::ofHideReadOnly | Dialog::ofPathMustExist | Dialog::ofNoReadOnlyReturn));
}

TEST_F(WindowTest, TabOrderRunsThroughTheTopLevelThenIntoTheGroupBox)
{
    // The order the table gives: the top level by tab number, the group box's
    // controls in the group box's place, by their own numbers.
    std::map<std::string, int> topLevelTab;
    // Collected first, because rows inside the group box need its number whatever the order of the
    // table.
    for (const ControlRow& row : MainFormControls)
        if (MainForm->findChild<QWidget*>(row.name)->parentWidget() == MainForm->centralWidget())
            topLevelTab[row.name] = row.tab;
    std::vector<std::pair<std::pair<int, int>, QString>> ordered;
    for (const ControlRow& row : MainFormControls) {
        QWidget* widget = MainForm->findChild<QWidget*>(row.name);
        if (row.tab < 0 || qobject_cast<QGroupBox*>(widget)) continue;
        const bool inGroup = widget->parentWidget() == MainForm->GroupBox1;
        // Top-level controls sort by their own number, those of the group box by its number 6 and
        // then by theirs: CName gives {2, -1}, CProp {6, 0} and PBox {6, 9}. The list box thus
        // comes last, though its row stands before CProp's.
        ordered.push_back({{inGroup ? topLevelTab["GroupBox1"] : row.tab, inGroup ? row.tab : -1}, row.name});
    }
    std::sort(ordered.begin(), ordered.end());
    QStringList expected;
    for (const auto& entry : ordered) expected << entry.second;

    QStringList chain;
    // The focus chain is a ring that also holds disabled widgets and inner parts, such as a combo
    // box's line edit. The walk goes round once from CName, which has the lowest number, and keeps
    // just the expected names; a start elsewhere would give the same ring turned, which would not
    // match.
    QWidget* widget = MainForm->CName;
    do {
        if (expected.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != MainForm->CName);
    EXPECT_EQ(chain, expected);
}

TEST_F(WindowTest, MenuItemsHaveTheirCaptionsHintsAndShortcuts)
{
    EXPECT_EQ(MainForm->FileMenu->title(), "&File");
    EXPECT_EQ(MainForm->Help1->title(), "&Help");
    QStringList fileMenu;
    for (QAction* item : MainForm->FileMenu->actions()) fileMenu << (item->isSeparator() ? "-" : item->objectName());
    EXPECT_EQ(fileMenu, QStringList({"New1", "SaveItem", "-", "ExitItem"}));
    for (const MenuRow& row : MainMenuItems) {
        SCOPED_TRACE(row.name);
        auto* item = MainForm->findChild<QAction*>(row.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), row.caption);
        EXPECT_EQ(vcl::HintOf(*item), row.hint);
        EXPECT_EQ(item->shortcut().toString(), row.shortcut);
    }
}

TEST_F(WindowTest, FirstStartState)
{
    EXPECT_EQ(MainForm->CName->Text(), "");
    EXPECT_EQ(MainForm->CBase->Text(), "TComponent");
    EXPECT_EQ(MainForm->CGroup->Text(), "Samples");
    EXPECT_EQ(MainForm->PType->Text(), "");
    EXPECT_EQ(MainForm->CComment->Text(), "");
    EXPECT_EQ(MainForm->CProp->Text(), "");
    EXPECT_EQ(MainForm->PRead->Text(), "");
    EXPECT_EQ(MainForm->PWrite->Text(), "");
    EXPECT_EQ(MainForm->PDefault->Text(), "");
    EXPECT_TRUE(MainForm->CName->hasFocus());
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{MainForm->CProp, MainForm->PBox,
             MainForm->PType, MainForm->PRead, MainForm->PWrite, MainForm->PDefault, MainForm->BPublish,
             MainForm->BPublic, MainForm->PAdd, MainForm->PRemove})
        EXPECT_FALSE(control->Enabled());
    // Published is chosen while both buttons are still disabled, so it is what the first property
    // gets unless the user picks Public.
    EXPECT_TRUE(MainForm->BPublish->Checked());
    EXPECT_FALSE(MainForm->BPublic->Checked());
    EXPECT_EQ(MainForm->PBox->Count(), 0);
    EXPECT_EQ(StatusLine(), "");
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_FALSE(AboutBox->isVisible());

    // The built-in lists, since no INI file exists; start-up writes none.
    EXPECT_EQ(Entries(MainForm->CBase),
        QStringList({"TComponent", "TControl", "TGraphicControl", "TWinControl", "TCustomComboBox", "TCustomControl",
            "TButtonControl", "TScrollBar", "TScrollingWinControl", "TForm", "TCustomListBox", "TCustomEdit",
            "TComboBox"}));
    EXPECT_EQ(Entries(MainForm->CGroup),
        QStringList(
            {"Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""}));
    EXPECT_EQ(Entries(MainForm->PType),
        QStringList({"Boolean", "String", "TObject", "Integer", "TFontName", "TFontProperty", "Float", "TClass",
            "TMethod", "TComponent", "TColor", "Char"}));
    for (TIniCombo* box : {MainForm->CBase, MainForm->CGroup, MainForm->PType}) {
        EXPECT_EQ(box->Filename, "torwick.ini");
        EXPECT_EQ(box->Section, "Lists");
        EXPECT_EQ(box->Separator, '|');
        // No entry is selected even where the text equals one: CBase shows TComponent, which is
        // also its first entry. The index therefore does not tell what the box shows.
        EXPECT_EQ(box->ItemIndex(), -1);
    }
    EXPECT_EQ(MainForm->CBase->Item, "classes");
    EXPECT_EQ(MainForm->CGroup->Item, "Groups");
    EXPECT_EQ(MainForm->PType->Item, "Types");
    EXPECT_TRUE(QDir(ConfigurationDirectory()).isEmpty());
}

TEST_F(WindowTest, StatusLineShowsTheLongHintUnderThePointer)
{
    struct Case {
        const char* over;
        const char* status;
    };
    MainForm->CName->SetText("TBlink");  // something under the pointer must be enabled
    // The order matters: NewBtn, Label1 and SaveBtn follow a control that has a hint, so their
    // empty result shows that the old text was cleared and not just that none was set.
    for (const Case& c : std::vector<Case>{
             {"CName", "Enter the new component name here"},
             {"NewBtn", ""},
             {"PRead", "Enter a field name, a read function, or leave blank for a write-only property"},  // disabled
             {"Label1", ""},
             {"CProp", "Enter a property name"},
             {"SaveBtn", ""},  // "Save|": its long hint is empty
             {"Label5", ""},   // the group box has no hint either
             {"PBox", "These properties are in your new component"},
         }) {
        SCOPED_TRACE(c.over);
        QTest::mouseMove(MainForm->findChild<QWidget*>(c.over));
        EXPECT_EQ(StatusLine(), c.status);
    }
    // The pointer leaves the window, as the window system reports it.
    QTest::mouseMove(MainForm->CName);
    QEvent leave(QEvent::Leave);
    // sendEvent delivers before it returns and does not take the event over, so the event may live
    // on the stack and the status line can be checked at once.
    QApplication::sendEvent(MainForm, &leave);
    EXPECT_EQ(StatusLine(), "");
}

TEST_F(WindowTest, StatusLineShowsTheHighlightedMenuItemsHint)
{
    QTest::mouseMove(MainForm->CName);
    ASSERT_EQ(StatusLine(), "Enter the new component name here");
    MainForm->MainMenu->setActiveAction(MainForm->FileMenu->menuAction());
    // The window system finishes showing a window after the call has returned, so the items are
    // highlighted once the menu is really up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm->FileMenu));
    struct Case {
        QAction* item;
        const char* status;
    };
    // New has no hint and comes last, so it must clear the text that Exit left.
    for (const Case& c : std::vector<Case>{
             {MainForm->SaveItem, "Save current file"},
             {MainForm->ExitItem, "Exit application"},
             {MainForm->New1, ""},
         }) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        MainForm->FileMenu->setActiveAction(c.item);
        EXPECT_EQ(StatusLine(), c.status);
    }
    // New left the line empty, so Save fills it again; otherwise the check after hide() would pass
    // without anything being cleared. The line must then stay empty and not fall back to CName's
    // hint.
    MainForm->FileMenu->setActiveAction(MainForm->SaveItem);
    MainForm->FileMenu->hide();
    EXPECT_EQ(StatusLine(), "");
}
