// Editing the property list in the window: the accessor proposal, the live
// update, Add, the selection, Remove, and the keys that press the buttons.

#include "WindowFixture.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using vcl::testing::ModalDriver;

namespace {

// One property, as the six controls show it or as a record holds it.
struct Property {
    std::string name, type, read, write, defaultValue;
    bool published = true;
    // Compares all six members, so one EXPECT_EQ on a Property checks the whole set of controls or
    // the whole record at once.
    friend bool operator==(const Property&, const Property&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Property. Without it a failed comparison would print raw bytes.
void PrintTo(const Property& p, std::ostream* out)
{
    *out << "{" << p.name << ", " << p.type << ", " << p.read << ", " << p.write << ", " << p.defaultValue << ", "
         << (p.published ? "published" : "public") << "}";
}

// The accessors differ from the FColor that typing the name proposes. A test can therefore tell a
// stored value from a proposal that was made again.
const Property Color{"Color", "TColor", "GetColor", "SetColor", "clRed", true};
const Property Width{"Width", "Integer", "FWidth", "SetWidth", "100", false};

Property Stored(int position)
{
    const torwick::TPropVals& values = MainForm->Properties().EntryAt(position).Values;
    return {values.PropName.Str(), values.PropTypeName.Str(), values.ReadSpec.Str(), values.WriteSpec.Str(),
        values.DefaultValue.Str(), values.IsPublished};
}

std::vector<Property> AllStored()
{
    std::vector<Property> entries;
    for (int position = 0; position < MainForm->Properties().Count(); ++position) entries.push_back(Stored(position));
    return entries;
}

Property Shown()
{
    // The published flag comes from BPublish alone. Whether BPublic shows the opposite has to be
    // checked separately.
    const TMainForm& f = *MainForm;
    return {f.CProp->Text().Str(), f.PType->Text().Str(), f.PRead->Text().Str(), f.PWrite->Text().Str(),
        f.PDefault->Text().Str(), f.BPublish->Checked()};
}

// The controls that CPropChange enables while a property name is typed.
std::vector<vcl::TControl*> NameDependents()
{
    const TMainForm& f = *MainForm;
    // PBox and PRemove are left out because they don't follow the typed name: PBox depends on the
    // class name, PRemove on a selection.
    return {f.PType, f.PRead, f.PWrite, f.PDefault, f.BPublish, f.BPublic, f.PAdd};
}

// As the user replaces what a box holds: a click into it, Ctrl+A, then the
// text key by key; an empty text erases the selection with Backspace.
void TypeOver(QWidget* box, const std::string& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    // An ASSERT in a helper returns from the helper only. The calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString() << " took no focus";
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // keyClicks with an empty string would send no key and leave the old text standing, merely
    // selected.
    if (text.empty()) QTest::keyClick(box, Qt::Key_Backspace);
    else QTest::keyClicks(box, QString::fromStdString(text));
}

void Click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

// Opens the drop-down list with the keyboard and clicks the entry.
void PickFromList(vcl::TComboBox* box, const QString& entry)
{
    Click(box);
    // Alt+Down opens the list without stepping to the next entry, as a plain Down would.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = box->view();
    // The rectangle of an entry is dependable once the list is laid out on screen, so the click
    // waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const int index = box->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString() << " is no entry";
    const QPoint place = list->visualRect(list->model()->index(index, 0)).center();
    QTest::mouseMove(list->viewport(), place);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    // A real choice closes the list. If it is still open, the click did not count as one.
    EXPECT_FALSE(list->window()->isVisible());
}

// Fills the six controls key by key and clicks Add.
void AddProperty(const Property& p)
{
    // The name has to come first. Each key in it proposes new accessors and empties the default,
    // so typed last it would turn GetColor into FColor and drop clRed. It also enables the
    // controls that follow.
    TypeOver(MainForm->CProp, p.name);
    TypeOver(MainForm->PType, p.type);
    TypeOver(MainForm->PRead, p.read);
    TypeOver(MainForm->PWrite, p.write);
    TypeOver(MainForm->PDefault, p.defaultValue);
    Click(p.published ? MainForm->BPublish : MainForm->BPublic);
    Click(MainForm->PAdd);
}

// The window with a class name typed, so that CProp and PBox are enabled.
class PropertyEditing : public WindowTest {
protected:
    void SetUp() override
    {
        // Comes first because the next line already needs MainForm.
        WindowTest::SetUp();
        TypeOver(MainForm->CName, "TBlink");
    }
};

}  // namespace

TEST_F(PropertyEditing, TypingANameProposesItsFieldFromTheFirstKeyOn)
{
    Click(MainForm->CProp);
    QTest::keyClick(MainForm->CProp, 'C');
    EXPECT_EQ(MainForm->PRead->Text(), "FC");
    EXPECT_EQ(MainForm->PWrite->Text(), "FC");
    for (vcl::TControl* control : NameDependents()) EXPECT_TRUE(control->Enabled());

    // A default typed in between goes with the next key of the name.
    TypeOver(MainForm->PDefault, "clRed");
    Click(MainForm->CProp);
    QTest::keyClick(MainForm->CProp, Qt::Key_End);
    QTest::keyClicks(MainForm->CProp, "olor");
    EXPECT_EQ(Shown(), (Property{"Color", "", "FColor", "FColor", "", true}));
    EXPECT_TRUE(ListedLabels().empty());
}

TEST_F(PropertyEditing, ErasingTheNameDisablesTheSevenControlsAndLeavesF)
{
    TypeOver(MainForm->CProp, "Color");
    for (int key = 0; key < 5; ++key) QTest::keyClick(MainForm->CProp, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), (Property{"", "", "F", "F", "", true}));
    for (vcl::TControl* control : NameDependents()) EXPECT_FALSE(control->Enabled());
    EXPECT_TRUE(MainForm->CProp->hasFocus());

    // With Add disabled, Enter adds nothing.
    QTest::keyClick(MainForm->CProp, Qt::Key_Return);
    EXPECT_TRUE(ListedLabels().empty());
}

TEST_F(PropertyEditing, SelectingAnEntryShowsExactlyItsValuesAndLeavesEveryEntryAsItWas)
{
    AddProperty(Color);
    AddProperty(Width);
    AddProperty({"Height", "Cardinal", "FHeight", "FHeight", "", false});
    Click(MainForm->PRemove);  // Height goes; nothing is selected and Remove is disabled
    ASSERT_EQ(ListedLabels(), (std::vector<std::string>{"Color", "Width"}));
    ASSERT_FALSE(MainForm->PRemove->Enabled());
    const std::vector<Property> before = AllStored();
    ASSERT_EQ(before, (std::vector<Property>{Color, Width}));

    struct Case {
        int position;
        Property shown;
    };
    for (const Case& c : std::vector<Case>{{0, Color}, {1, Width}, {0, Color}}) {
        SCOPED_TRACE(c.shown.name);
        ClickListedEntry(c.position);
        EXPECT_EQ(MainForm->PBox->ItemIndex(), c.position);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(MainForm->BPublic->Checked(), !c.shown.published);
        EXPECT_EQ(AllStored(), before);
        EXPECT_TRUE(MainForm->PRemove->Enabled());
        for (vcl::TControl* control : NameDependents()) EXPECT_TRUE(control->Enabled());
    }
    EXPECT_EQ(ListedLabels(), (std::vector<std::string>{"Color", "Width"}));
}

TEST_F(PropertyEditing, RetypingAStoredNameRewritesTheEntryOnceTheNameIsComplete)
{
    AddProperty(Color);
    // Another type and Public, chosen while another name is typed.
    TypeOver(MainForm->CProp, "Size");
    TypeOver(MainForm->PType, "Integer");
    Click(MainForm->BPublic);
    TypeOver(MainForm->CProp, "");
    ASSERT_EQ(AllStored(), std::vector<Property>{Color});

    const std::string name = "Color";
    for (std::size_t typed = 1; typed < name.size(); ++typed) {
        QTest::keyClick(MainForm->CProp, name[typed - 1]);
        EXPECT_EQ(Stored(0), Color) << "after " << name.substr(0, typed);
    }
    QTest::keyClick(MainForm->CProp, name.back());
    EXPECT_EQ(Stored(0), (Property{"Color", "Integer", "FColor", "FColor", "", false}));
    EXPECT_EQ(ListedLabels(), std::vector<std::string>{"Color"});
}

namespace {

struct LiveCase {
    const char* what;
    // A function, not a widget, because the table is built before main, when there is no window
    // yet. MainForm is read when the test calls it.
    void (*edit)();
    Property stored;
    const char* written;  // a part of the unit that shows the new value
};

void PrintTo(const LiveCase& c, std::ostream* out) { *out << c.what; }

// Each case changes one control and expects one field of Color to differ. The text for BPublic
// runs on into the "published" line, which proves that the property is written ahead of that
// section.
const std::vector<LiveCase> LiveCases = {
    {"PTypeTyped", [] { TypeOver(MainForm->PType, "TColorRef"); },
        {"Color", "TColorRef", "GetColor", "SetColor", "clRed", true}, "  FColor:TColorRef;\r\n"},
    {"PTypePicked", [] { PickFromList(MainForm->PType, "Integer"); },
        {"Color", "Integer", "GetColor", "SetColor", "clRed", true}, "  FColor:Integer;\r\n"},
    {"PRead", [] { TypeOver(MainForm->PRead, "ReadColor"); },
        {"Color", "TColor", "ReadColor", "SetColor", "clRed", true}, "  function ReadColor : TColor;\r\n"},
    {"PWrite", [] { TypeOver(MainForm->PWrite, "WriteColor"); },
        {"Color", "TColor", "GetColor", "WriteColor", "clRed", true},
        "  procedure WriteColor( const Value : TColor);\r\n"},
    {"PDefault", [] { TypeOver(MainForm->PDefault, "clBlue"); },
        {"Color", "TColor", "GetColor", "SetColor", "clBlue", true}, "   Color:=clBlue;\r\n"},
    {"BPublic", [] { Click(MainForm->BPublic); }, {"Color", "TColor", "GetColor", "SetColor", "clRed", false},
        "override;\r\n  property Color : TColor read GetColor write SetColor default clRed;\r\n\npublished\r\n"},
};

class LiveUpdate : public PropertyEditing, public ::testing::WithParamInterface<LiveCase> {};

}  // namespace

TEST_P(LiveUpdate, EachControlUpdatesTheEntryOfTheNameAndSaveWritesItWithoutAdd)
{
    AddProperty(Color);
    ASSERT_EQ(Stored(0), Color);
    GetParam().edit();
    EXPECT_EQ(Stored(0), GetParam().stored);
    EXPECT_EQ(ListedLabels(), std::vector<std::string>{"Color"});
    const QByteArray unit = SaveThroughTheDialog();
    EXPECT_TRUE(unit.contains(GetParam().written)) << unit.toStdString();
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(PropertyEditing, LiveUpdate, ::testing::ValuesIn(LiveCases),
    [](const ::testing::TestParamInfo<LiveCase>& c) { return std::string(c.param.what); });

TEST_F(PropertyEditing, ClickingTheCheckedRadioButtonRunsNoLiveUpdate)
{
    AddProperty(Color);
    // BPublic stands here twice so that one round starts with the button already checked and both
    // of its clicks change nothing.
    for (vcl::TRadioButton* button : {MainForm->BPublish, MainForm->BPublic, MainForm->BPublic}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // This click makes sure the button is checked and may itself cause a live update. The
        // snapshot is therefore taken after it.
        Click(button);
        ASSERT_TRUE(button->Checked());
        const Property before = Stored(0);
        // A type set by the program raises nothing; a live update would store it.
        MainForm->PType->SetText("Unseen");
        Click(button);
        EXPECT_TRUE(button->Checked());
        EXPECT_EQ(Stored(0), before);
        // Puts the type back for the next round. Otherwise its first click could store "Unseen",
        // and the comparison there could no longer notice an unwanted update.
        MainForm->PType->SetText(before.type);
    }
}

TEST_F(PropertyEditing, AddOfANameInOtherCaseReplacesTheRecordUnderTheListedLabel)
{
    AddProperty(Color);
    AddProperty(Width);
    ASSERT_EQ(MainForm->PBox->ItemIndex(), 1);
    TypeOver(MainForm->CProp, "color");
    Click(MainForm->PAdd);
    EXPECT_EQ(ListedLabels(), (std::vector<std::string>{"Color", "Width"}));
    EXPECT_EQ(MainForm->PBox->ItemIndex(), 0);
    // The rest comes from the controls, which still showed Width's type and choice.
    EXPECT_EQ(Stored(0), (Property{"color", "Integer", "Fcolor", "Fcolor", "", false}));
    EXPECT_EQ(Stored(1), Width);
}

TEST_F(PropertyEditing, AddInsertsAtTheSortedPlaceSelectsItAndLeavesTheNameSelectedForTheNext)
{
    struct Case {
        const char* name;
        std::vector<std::string> listed;
        int selected;
    };
    const std::vector<Case> cases = {
        {"Width", {"Width"}, 0},
        {"classes", {"classes", "Width"}, 0},
        {"Color", {"classes", "Color", "Width"}, 1},
        {"Height", {"classes", "Color", "Height", "Width"}, 2},
        {"Zoom", {"classes", "Color", "Height", "Width", "Zoom"}, 4},
        {"Value1", {"classes", "Color", "Height", "Value1", "Width", "Zoom"}, 3},
    };
    TypeOver(MainForm->CProp, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No click and no Ctrl+A: the name left selected by the last Add is replaced.
        QTest::keyClicks(MainForm->CProp, c.name);
        ASSERT_EQ(MainForm->CProp->Text(), c.name);
        Click(MainForm->PAdd);
        EXPECT_EQ(ListedLabels(), c.listed);
        EXPECT_EQ(MainForm->PBox->ItemIndex(), c.selected);
        EXPECT_TRUE(MainForm->PRemove->Enabled());
        EXPECT_TRUE(MainForm->CProp->hasFocus());
        EXPECT_EQ(MainForm->CProp->selectedText().toStdString(), c.name);
    }
}

namespace {

struct EnterCase {
    const char* what;
    // Returns the widget when asked, since no window exists while the table is built.
    QWidget* (*focus)();
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> listed;
    // The expected text of CComment, which shows whether the key went into the comment as a line
    // break.
    const char* comment;
};

void PrintTo(const EnterCase& c, std::ostream* out) { *out << c.what; }

// The expected list tells which button was pressed: Color and Width means Add, Color alone means
// none, and an empty list means Remove took the selected Color. The keypad's Enter carries a
// modifier of its own, yet it counts as a plain Enter.
const std::vector<EnterCase> EnterCases = {
    {"InPRead", []() -> QWidget* { return MainForm->PRead; }, Qt::Key_Return, {}, {"Color", "Width"}, ""},
    {"InCProp", []() -> QWidget* { return MainForm->CProp; }, Qt::Key_Return, {}, {"Color", "Width"}, ""},
    {"InCName", []() -> QWidget* { return MainForm->CName; }, Qt::Key_Return, {}, {"Color", "Width"}, ""},
    {"InPType", []() -> QWidget* { return MainForm->PType; }, Qt::Key_Return, {}, {"Color", "Width"}, ""},
    {"OnBPublish", []() -> QWidget* { return MainForm->BPublish; }, Qt::Key_Return, {}, {"Color", "Width"}, ""},
    {"InPBox", []() -> QWidget* { return MainForm->PBox; }, Qt::Key_Return, {}, {"Color", "Width"}, ""},
    {"KeypadEnterInPDefault", []() -> QWidget* { return MainForm->PDefault; }, Qt::Key_Enter, Qt::KeypadModifier,
        {"Color", "Width"}, ""},
    {"InCComment", []() -> QWidget* { return MainForm->CComment; }, Qt::Key_Return, {}, {"Color"}, "\r\n"},
    {"OnPRemove", []() -> QWidget* { return MainForm->PRemove; }, Qt::Key_Return, {}, {}, ""},
    {"ShiftEnterInPRead", []() -> QWidget* { return MainForm->PRead; }, Qt::Key_Return, Qt::ShiftModifier, {"Color"},
        ""},
    {"CtrlEnterInPWrite", []() -> QWidget* { return MainForm->PWrite; }, Qt::Key_Return, Qt::ControlModifier, {"Color"},
        ""},
    {"AltEnterInPDefault", []() -> QWidget* { return MainForm->PDefault; }, Qt::Key_Return, Qt::AltModifier, {"Color"},
        ""},
};

class EnterKey : public PropertyEditing, public ::testing::WithParamInterface<EnterCase> {};

}  // namespace

TEST_P(EnterKey, PressesAddUnlessOnRemoveInTheCommentOrWithAModifier)
{
    // Color stored and selected, Width typed but not added.
    AddProperty(Color);
    TypeOver(MainForm->CProp, "Width");
    QWidget* focus = GetParam().focus();
    focus->setFocus();
    ASSERT_TRUE(focus->hasFocus());
    QTest::keyClick(focus, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(ListedLabels(), GetParam().listed);
    EXPECT_EQ(MainForm->CComment->Text(), GetParam().comment);
}

INSTANTIATE_TEST_SUITE_P(PropertyEditing, EnterKey, ::testing::ValuesIn(EnterCases),
    [](const ::testing::TestParamInfo<EnterCase>& c) { return std::string(c.param.what); });

TEST_F(PropertyEditing, AddWithTheClassNameEmptiedStoresTheEntryThenReportsTheFocusError)
{
    TypeOver(MainForm->CProp, "Color");
    TypeOver(MainForm->CName, "");
    EXPECT_FALSE(MainForm->CProp->Enabled());
    EXPECT_FALSE(MainForm->PBox->Enabled());
    EXPECT_EQ(MainForm->CProp->Text(), "Color");
    ASSERT_TRUE(MainForm->PAdd->Enabled());
    ASSERT_FALSE(MainForm->PRemove->Enabled());

    struct AtTheReport {
        std::vector<std::string> listed;
        int selected = -1;
        bool removeEnabled = false;
    } atTheReport;
    {
        ModalDriver driver({ModalDriver::Then(
            [&](QWidget*) {
                atTheReport = {ListedLabels(), MainForm->PBox->ItemIndex(), MainForm->PRemove->Enabled()};
            },
            ModalDriver::Click("OK"))});
        Click(MainForm->PAdd);
        ASSERT_EQ(driver.Seen().size(), 1u);
        const vcl::testing::SeenBox& report = driver.Seen()[0];
        EXPECT_EQ(report.caption, "Kelvane");
        EXPECT_EQ(report.text, "Cannot focus a disabled or invisible window.");
        EXPECT_EQ(report.icon, QMessageBox::Critical);
        EXPECT_EQ(report.buttons, QStringList({"OK"}));
    }
    EXPECT_EQ(atTheReport.listed, std::vector<std::string>{"Color"});
    EXPECT_EQ(atTheReport.selected, 0);
    EXPECT_TRUE(atTheReport.removeEnabled);
    EXPECT_FALSE(MainForm->CProp->hasFocus());
    EXPECT_FALSE(MainForm->CProp->hasSelectedText());

    // The live update goes on from the other controls.
    TypeOver(MainForm->PDefault, "clRed");
    EXPECT_EQ(Stored(0).defaultValue, "clRed");
}

TEST_F(PropertyEditing, RemoveDeletesTheSelectedEntryEvenWhileTheNameBoxShowsAnother)
{
    AddProperty(Color);
    AddProperty(Width);
    ClickListedEntry(0);
    TypeOver(MainForm->CProp, "Width");
    ASSERT_EQ(MainForm->PBox->ItemIndex(), 0);

    Click(MainForm->PRemove);
    EXPECT_EQ(ListedLabels(), std::vector<std::string>{"Width"});
    // The type and the choice stay as the load of Color left them.
    EXPECT_EQ(Shown(), (Property{"", "TColor", "", "", "", true}));
    EXPECT_EQ(MainForm->PBox->ItemIndex(), -1);
    EXPECT_FALSE(MainForm->PRemove->Enabled());
    for (vcl::TControl* control : NameDependents()) EXPECT_FALSE(control->Enabled());
}

TEST_F(PropertyEditing, RemoveAfterNewRemovesNothingAndDisablesItself)
{
    AddProperty(Color);
    {
        ModalDriver driver({ModalDriver::Click("&Yes")});
        Click(MainForm->NewBtn);
        ASSERT_EQ(driver.Seen().size(), 1u);
    }
    ASSERT_TRUE(ListedLabels().empty());
    ASSERT_TRUE(MainForm->PRemove->Enabled());

    Click(MainForm->PRemove);
    EXPECT_TRUE(ListedLabels().empty());
    EXPECT_FALSE(MainForm->PRemove->Enabled());
    EXPECT_EQ(Shown(), (Property{"", "TColor", "", "", "", true}));
}

TEST_F(PropertyEditing, AddToAFullListReportsItAndLeavesListSelectionAndFocus)
{
    // Filled through the list itself: the window would take hours of typing.
    auto& properties = const_cast<torwick::PropertyList&>(MainForm->Properties());
    char name[16];
    for (int n = 0; n < torwick::PropertyList::Capacity; ++n) {
        std::snprintf(name, sizeof name, "P%05d", n);
        torwick::TPropVals values;
        values.PropName = name;
        properties.AddOrReplace(std::move(values));
    }
    ASSERT_EQ(MainForm->PBox->Count(), torwick::PropertyList::Capacity);
    ClickListedEntry(0);
    TypeOver(MainForm->CProp, "Zoom");
    TypeOver(MainForm->PRead, "GetZoom");
    {
        ModalDriver driver({ModalDriver::Click("OK")});
        QTest::keyClick(MainForm->PRead, Qt::Key_Return);
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].caption, "Kelvane");
        EXPECT_EQ(driver.Seen()[0].text, "Unable to insert a line.");
        EXPECT_EQ(driver.Seen()[0].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(MainForm->PBox->Count(), torwick::PropertyList::Capacity);
    EXPECT_FALSE(MainForm->Properties().FindByName("Zoom").has_value());
    EXPECT_EQ(MainForm->PBox->ItemIndex(), 0);
    EXPECT_TRUE(MainForm->PRead->hasFocus());
    EXPECT_FALSE(MainForm->CProp->hasSelectedText());
}

// Every entry can be chosen from the keyboard, the first one too: the keys that move the
// selection load the entry as a click does, and Remove then takes the entry shown.
TEST_F(PropertyEditing, AnEntryChosenByKeyboardIsLoadedTheFirstOneToo)
{
    AddProperty(Color);
    AddProperty(Width);
    ClickListedEntry(1);
    ASSERT_TRUE(MainForm->PBox->hasFocus());
    struct Step {
        const char* name;
        Qt::Key key;
        int selected;
        Property shown;
    };
    for (const Step& s :
        std::vector<Step>{{"Up", Qt::Key_Up, 0, Color}, {"End", Qt::Key_End, 1, Width},
            {"Home", Qt::Key_Home, 0, Color}, {"Down", Qt::Key_Down, 1, Width}, {"PageUp", Qt::Key_PageUp, 0, Color}}) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(MainForm->PBox, s.key);
        EXPECT_EQ(MainForm->PBox->ItemIndex(), s.selected);
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_EQ(AllStored(), (std::vector<Property>{Color, Width}));
    }
    Click(MainForm->PRemove);
    EXPECT_EQ(ListedLabels(), std::vector<std::string>{"Width"});
    EXPECT_EQ(AllStored(), std::vector<Property>{Width});
}

// The platform's radio button takes a click anywhere in its stored box, not only on the
// indicator and the caption: 75 of the 113 pixels into "Public" is right of its text.
TEST_F(PropertyEditing, AClickAnywhereInARadioButtonsStoredBoxChecksIt)
{
    AddProperty(Color);
    struct Point {
        vcl::TRadioButton* button;
        int x;  // pixels into the stored box of 113 x 17
        int y;
    };
    for (const Point& p : std::vector<Point>{{MainForm->BPublic, 75, 8}, {MainForm->BPublish, 112, 8},
             {MainForm->BPublic, 112, 16}, {MainForm->BPublish, 90, 0}}) {
        SCOPED_TRACE(p.button->objectName().toStdString() + " " + std::to_string(p.x));
        const QPoint at(p.x * p.button->width() / 113, p.y * p.button->height() / 17);
        ASSERT_TRUE(p.button->rect().contains(at));
        QTest::mouseClick(p.button, Qt::LeftButton, {}, at);
        EXPECT_TRUE(p.button->Checked());
        // The live update took it.
        EXPECT_EQ(Stored(0).published, p.button == MainForm->BPublish);
    }
}
