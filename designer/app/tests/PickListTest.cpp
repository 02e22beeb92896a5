// The three pick lists of the main window through the real widgets: what a
// start lists, what leaving a box and Ctrl+Del store in torwick.ini, and what
// a failed write leaves behind.

#include "Inicombo.h"
#include "PickListSteps.h"
#include "TestFiles.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using vcl::testing::ModalDriver;

namespace {

// The last entry is empty and counts like the others: an emptied CGroup matches it, and Ctrl+Del
// on an empty text removes it. Joined writes it as a second separator, so the stored value would
// end in "Samples||".
const Entries PalettePages = {
    "Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""};
// Positions matter to the tests: TClass sits at index 7, where the drop-down test clicks, and
// twelve entries put an added one at index 12.
const Entries PropertyTypes = {"Boolean", "String", "TObject", "Integer", "TFontName", "TFontProperty", "Float",
    "TClass", "TMethod", "TComponent", "TColor", "Char"};

// The list comes in by value, so the shared constants stay as they are. The new entry goes last,
// where a box puts one too.
Entries With(Entries entries, const std::string& added)
{
    entries.push_back(added);
    return entries;
}

// Erases every equal entry and minds the case, while Ctrl+Del takes the first match and ignores
// case. It therefore predicts a box's list only for an entry that occurs once.
Entries Without(Entries entries, const std::string& removed)
{
    std::erase(entries, removed);
    return entries;
}

// A file holding this one key of [Lists], as the first store creates it.
std::string ListsFile(const std::string& key, const Entries& entries)
{
    // Used both as a file to start from and as the exact bytes expected after a store, so the line
    // ends are plain "\n" and nothing may stand around the section.
    return "[Lists]\n" + key + "=" + Joined(entries) + "\n";
}

// Leaving a box by a click on the comment box, a key pressed in it.
void LeaveByClick(QWidget* box)
{
    // A scroll area gets its mouse events through its viewport, so the click has to go there to
    // move the focus into the comment box.
    QTest::mouseClick(MainForm->CComment->viewport(), Qt::LeftButton);
    ASSERT_FALSE(box->hasFocus()) << box->objectName().toStdString();
}

// Callers read the list and the file right after this without waiting, so the removal and the
// store have to be done within the key event.
void CtrlDel(QWidget* box) { QTest::keyClick(box, Qt::Key_Delete, Qt::ControlModifier); }

// PType takes input only while a property is named.
void NameAProperty()
{
    MainForm->CName->SetText("TGauge");
    MainForm->CProp->SetText("Color");
    // A fatal assertion returns from this helper only. Callers wrap it in ASSERT_NO_FATAL_FAILURE
    // so that they do not type into a disabled box.
    ASSERT_TRUE(MainForm->PType->Enabled());
}

// The designer started as main() starts it, over a configuration directory
// that a test may fill first, spoil, or start the designer over again.
class PickListTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    void Start() { designer_.Start(); }
    // Does not stop a running designer: a test that already has one calls Stop first. The file is
    // written before the start because the lists are read then.
    void StartOver(const std::string& file)
    {
        Store(file);
        Start();
    }
    // Also called when nothing runs: the loops below stop before their first start, and TearDown
    // stops again after a test that has done so itself.
    void Stop() { designer_.Stop(); }
    void Restart()
    {
        Stop();
        Start();
    }

    QString Root() const { return QString::fromStdString(scratch_.Root().string()); }
    QString Configuration() const { return QString::fromStdString(scratch_.Config().string()); }
    std::string IniPath() const { return QDir(Configuration()).filePath("torwick.ini").toStdString(); }
    bool IniExists() const { return QFile::exists(QString::fromStdString(IniPath())); }
    void Store(const std::string& text) const { torwick::testing::WriteBytes(IniPath(), text); }
    void Forget() const { QFile::remove(QString::fromStdString(IniPath())); }
    std::string Stored() const { return torwick::testing::FileBytes(IniPath()); }

    // The configuration directory turns into a regular file, so no write can
    // succeed; Mend puts the directory back as it was.
    void Spoil() const
    {
        ASSERT_TRUE(QDir(Root()).rename("config", "config.kept"));
        std::ofstream(Configuration().toStdString()) << "not a directory";
    }
    void Mend() const
    {
        ASSERT_TRUE(QFile::remove(Configuration()));
        ASSERT_TRUE(QDir(Root()).rename("config.kept", "config"));
    }

private:
    torwick::testing::ScratchConfiguration scratch_;
    RunningDesigner designer_;
};

}  // namespace

TEST_F(PickListTest, StartsWithTheBuiltInListsAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Listed(MainForm->CBase), BaseClasses);
    EXPECT_EQ(Listed(MainForm->CGroup), PalettePages);
    EXPECT_EQ(Listed(MainForm->PType), PropertyTypes);
    // No entry is selected at the start, even where the box shows the text of one, as CBase does
    // with "TComponent".
    for (TIniCombo* box : {MainForm->CBase, MainForm->CGroup, MainForm->PType})
        EXPECT_EQ(box->ItemIndex(), -1) << box->objectName().toStdString();
    // Hidden entries count as well, so a leftover temporary or lock file with a leading dot would
    // fail the test.
    EXPECT_TRUE(QDir(Configuration()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Runs each of its tests once per way out of a box, so that both ways are held to the same
// results.
class LeaveTest : public PickListTest, public ::testing::WithParamInterface<const char*> {
protected:
    static void Leave(QWidget* box)
    {
        // The parameter is a C string. Turning it into a std::string compares the characters and
        // not the pointers.
        if (std::string(GetParam()) == "Tab") LeaveByTab(box);
        else LeaveByClick(box);
    }
};

TEST_P(LeaveTest, ANewTextInCBaseIsAddedSelectedStoredAndListedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TMyBase"));
    ASSERT_NO_FATAL_FAILURE(Leave(MainForm->CBase));
    const Entries added = With(BaseClasses, "TMyBase");
    EXPECT_EQ(Listed(MainForm->CBase), added);
    // BaseClasses fills the indexes 0 to 12, so the added entry is the one at 13.
    EXPECT_EQ(MainForm->CBase->ItemIndex(), 13);
    EXPECT_EQ(MainForm->CBase->Text(), "TMyBase");
    // Spelled out instead of built with ListsFile, so that the key, the order and the closing
    // separator are checked without relying on the helpers.
    EXPECT_EQ(Stored(),
        "[Lists]\nclasses=TComponent|TControl|TGraphicControl|TWinControl|TCustomComboBox|TCustomControl|"
        "TButtonControl|TScrollBar|TScrollingWinControl|TForm|TCustomListBox|TCustomEdit|TComboBox|TMyBase|\n");

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Listed(MainForm->CBase), added);
    // The entry outlives the restart but the choice of it does not: the box shows its starting
    // text again, with nothing selected.
    EXPECT_EQ(MainForm->CBase->Text(), "TComponent");
    EXPECT_EQ(MainForm->CBase->ItemIndex(), -1);
    // The other boxes keep their built-in lists until they are stored in turn.
    EXPECT_EQ(Listed(MainForm->CGroup), PalettePages);
    EXPECT_EQ(Listed(MainForm->PType), PropertyTypes);
}

INSTANTIATE_TEST_SUITE_P(ByTabAndByClick, LeaveTest, ::testing::Values("Tab", "Click"));

// The comparison with the entries ignores case, so "tcomponent" finds "TComponent". A match means
// no new entry, no selection and no write, and the user's spelling is not replaced by the entry's.
TEST_F(PickListTest, LeavingWithATextThatMatchesAnEntryChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        TIniCombo* box;
        std::string text;
        Entries entries;
    } cases[] = {
        {MainForm->CBase, "tcomponent", BaseClasses},
        {MainForm->CBase, "TCOMBOBOX", BaseClasses},
        {MainForm->CGroup, "", PalettePages},  // the built-in list holds an empty entry
        {MainForm->CGroup, "data access", PalettePages},
    };
    // The rounds share one running designer. The checks on list and file therefore also show that
    // no earlier round left anything behind.
    for (const auto& [box, text, entries] : cases) {
        ASSERT_NO_FATAL_FAILURE(TypeInto(box, text));
        ASSERT_NO_FATAL_FAILURE(LeaveByTab(box));
        EXPECT_EQ(Listed(box), entries) << text;
        EXPECT_EQ(box->Text(), text) << "the text stays as typed";
        EXPECT_EQ(box->ItemIndex(), -1) << text;
        EXPECT_FALSE(IniExists()) << text;
    }
}

// Unlike CGroup, CBase has no empty entry built in, so an empty text is new to it the first time
// and is added like any other.
TEST_F(PickListTest, AnEmptyTextInCBaseIsAddedOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, ""));
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
    const Entries added = With(BaseClasses, "");
    EXPECT_EQ(Listed(MainForm->CBase), added);
    EXPECT_EQ(MainForm->CBase->ItemIndex(), 13);
    const std::string stored = Stored();
    // The empty entry adds only its separator, so "TComboBox|" is followed by one more "|".
    EXPECT_TRUE(stored.ends_with("|TComboBox||\n")) << stored;

    // The second time the empty text matches the entry just added, so neither list nor file
    // changes.
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, ""));
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
    EXPECT_EQ(Listed(MainForm->CBase), added);
    EXPECT_EQ(Stored(), stored);
}

TEST_F(PickListTest, CtrlDelRemovesTheFirstMatchEmptiesTheTextAndStoresTheWholeList)
{
    const struct {
        // The box is kept by name and looked up after the restart, since a pointer taken earlier
        // would belong to the designer that was stopped.
        const char* boxName;
        std::string text;
        const char* key;
        Entries entries;
    } cases[] = {
        {"PType", "Float", "Types", Without(PropertyTypes, "Float")},
        {"PType", "tcolor", "Types", Without(PropertyTypes, "TColor")},
        {"PType", "Real", "Types", PropertyTypes},  // nothing matches: the full list is still stored
        {"CGroup", "", "Groups", Without(PalettePages, "")},
    };
    for (const auto& [boxName, text, key, entries] : cases) {
        // Without this, the next start would read the shortened list stored by the round before
        // instead of the built-in one.
        Forget();
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_NO_FATAL_FAILURE(NameAProperty());
        auto* box = MainForm->findChild<TIniCombo*>(boxName);
        ASSERT_NO_FATAL_FAILURE(TypeInto(box, text));
        CtrlDel(box);
        EXPECT_EQ(Listed(box), entries) << boxName << " " << text;
        EXPECT_EQ(box->Text(), "") << text;
        // Removing an entry must not count as leaving: with the text now empty, an exit from PType
        // would add an empty entry at once.
        EXPECT_TRUE(box->hasFocus()) << text;
        EXPECT_EQ(Stored(), ListsFile(key, entries)) << text;
    }
}

TEST_F(PickListTest, LeavingAfterCtrlDelAddsAnEmptyEntry)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "Float"));
    CtrlDel(MainForm->PType);
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->PType));
    // Ctrl+Del left the box empty and PropertyTypes has no empty entry, so leaving adds one at the
    // end. "Float" stays removed, and the stored value ends in "Char||".
    const Entries entries = With(Without(PropertyTypes, "Float"), "");
    EXPECT_EQ(Listed(MainForm->PType), entries);
    EXPECT_EQ(Stored(), ListsFile("Types", entries));
}

TEST_F(PickListTest, DeleteWithAnythingButCtrlAloneLeavesListAndFileAlone)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::NoModifier,
        Qt::ControlModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::AltModifier,
        Qt::ShiftModifier,
    };
    for (const Qt::KeyboardModifiers held : modifiers) {
        ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "Float"));
        // Brings the cursor in front of the "F"; at the end of the text Delete would have nothing
        // to act on.
        QTest::keyClick(MainForm->PType, Qt::Key_Home);
        QTest::keyClick(MainForm->PType, Qt::Key_Delete, held);
        EXPECT_EQ(Listed(MainForm->PType), PropertyTypes) << held.toInt();
        EXPECT_FALSE(IniExists()) << held.toInt();
    }
    // Plain Delete still reaches the edit field.
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "Float"));
    QTest::keyClick(MainForm->PType, Qt::Key_Home);
    QTest::keyClick(MainForm->PType, Qt::Key_Delete);
    EXPECT_EQ(MainForm->PType->Text(), "loat");
}

TEST_F(PickListTest, PickingAnEntryFromTheDropDownThenCtrlDelRemovesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    // Starts from an empty text, so that "TClass" further down can only come from the pick.
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, ""));
    QTest::keyClick(MainForm->PType, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = MainForm->PType->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Row 7 is "TClass". The rectangle is valid only once the list is on the screen, hence the
    // wait before it.
    const QRect entry = view->visualRect(view->model()->index(7, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    EXPECT_EQ(MainForm->PType->Text(), "TClass");
    EXPECT_TRUE(MainForm->PType->hasFocus());
    EXPECT_FALSE(IniExists()) << "opening the drop-down is no exit from the box";

    // A picked text serves Ctrl+Del just as a typed one does: the entry is found by what the box
    // shows.
    CtrlDel(MainForm->PType);
    EXPECT_EQ(Listed(MainForm->PType), Without(PropertyTypes, "TClass"));
    EXPECT_EQ(MainForm->PType->Text(), "");
}

// The program's own changes of PType's text raise no PChange: the named
// property keeps its type, although the box shows an empty text.
TEST_F(PickListTest, ThePickListUpkeepLeavesTheEditedPropertyAlone)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "Integer"));
    QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);
    ASSERT_EQ(MainForm->Properties().Count(), 1);
    const auto typeOfColor = [] { return MainForm->Properties().EntryAt(0).Values.PropTypeName.Str(); };
    ASSERT_EQ(typeOfColor(), "Integer");
    ASSERT_EQ(MainForm->CProp->Text(), "Color");

    // Ctrl+Del empties the text.
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "Integer"));
    CtrlDel(MainForm->PType);
    EXPECT_EQ(MainForm->PType->Text(), "");
    EXPECT_EQ(typeOfColor(), "Integer");

    // Typing is the user's change; the reload after leaving empties the text
    // and, as the typed text is no entry, selects nothing.
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "A|B"));
    ASSERT_EQ(typeOfColor(), "A|B");
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->PType));
    EXPECT_EQ(MainForm->PType->Text(), "");
    EXPECT_EQ(typeOfColor(), "A|B");
}

// A separator ends an entry, and a last entry without one still counts: "A|B" gives two, "|" gives
// one empty entry. A value with nothing in it gives no entries, and then the built-in list takes
// over.
TEST_F(PickListTest, StoredValuesGiveTheseLists)
{
    const struct {
        std::string value;
        Entries entries;
    } cases[] = {
        {"A|B", {"A", "B"}},
        {"A||B", {"A", "", "B"}},
        {"|A", {"", "A"}},
        {"|", {""}},
        {"", BaseClasses},
    };
    for (const auto& [value, entries] : cases) {
        const std::string file = "[Lists]\nclasses=" + value + "\n";
        Stop();
        ASSERT_NO_FATAL_FAILURE(StartOver(file));
        EXPECT_EQ(Listed(MainForm->CBase), entries) << value;
        EXPECT_EQ(MainForm->CBase->ItemIndex(), -1) << value;
        EXPECT_EQ(MainForm->CBase->Text(), "TComponent") << value;
        // A value without the closing separator, such as "A|B", is not tidied up in the file by
        // being read.
        EXPECT_EQ(Stored(), file) << "a start writes nothing";
    }
}

TEST_F(PickListTest, ATextHoldingTheSeparatorIsStoredAsTwoEntries)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "A|B"));
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
    // The store writes "A|B|" at the end and the reload reads it as two entries. The typed "A|B"
    // equals neither, so nothing is selected and the text is emptied.
    const Entries split = With(With(BaseClasses, "A"), "B");
    EXPECT_EQ(Listed(MainForm->CBase), split);
    EXPECT_EQ(MainForm->CBase->ItemIndex(), -1);
    EXPECT_EQ(MainForm->CBase->Text(), "");
    EXPECT_EQ(Stored(), ListsFile("classes", split));
}

TEST_F(PickListTest, AStoredListKeepsItsDuplicatesAndCtrlDelReachesTheFirst)
{
    // The value holds "Float" twice and "float" once, and the start takes all of them over.
    ASSERT_NO_FATAL_FAILURE(StartOver("[Lists]\nTypes=Float|X|float|Float|\n"));
    EXPECT_EQ(Listed(MainForm->PType), Entries({"Float", "X", "float", "Float"}));
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "FLOAT"));
    CtrlDel(MainForm->PType);
    // "FLOAT" matches three entries when case is ignored; only the one at index 0 goes, and the
    // later two keep their order.
    EXPECT_EQ(Listed(MainForm->PType), Entries({"X", "float", "Float"}));
    EXPECT_EQ(Stored(), "[Lists]\nTypes=X|float|Float|\n");
}

TEST_F(PickListTest, AFailedWriteOnLeavingKeepsTheNewEntryUnstoredAndUnselected)
{
    // Unreadable at the start, too: the built-in lists serve and nothing is reported.
    ASSERT_NO_FATAL_FAILURE(Spoil());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Listed(MainForm->CBase), BaseClasses);
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TMyBase"));
    {
        // Has to exist before the key is pressed, because the error box is modal and holds up
        // LeaveByTab until something clicks OK.
        ModalDriver driver({ModalDriver::Click("OK")});
        ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
        ASSERT_EQ(driver.Seen().size(), 1u);
        const vcl::testing::SeenBox& box = driver.Seen()[0];
        EXPECT_EQ(box.caption, "Kelvane");
        EXPECT_EQ(box.text, "Unable to write to torwick.ini.");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QStringList({"OK"}));
    }
    EXPECT_EQ(Listed(MainForm->CBase), With(BaseClasses, "TMyBase"));
    // Reload and selection follow only a successful store, so the entry is in the list but not
    // selected.
    EXPECT_EQ(MainForm->CBase->ItemIndex(), -1);
    EXPECT_EQ(MainForm->CBase->Text(), "TMyBase") << "no reload emptied it";
    // The error box does not call the focus back: the Tab still ends in the next box.
    EXPECT_TRUE(MainForm->CGroup->hasFocus());
    ASSERT_NO_FATAL_FAILURE(Mend());
    EXPECT_FALSE(IniExists());
}

TEST_F(PickListTest, AFailedWriteOnCtrlDelKeepsTheRemovalAndTheFile)
{
    const std::string file = "[Lists]\nTypes=Boolean|Float|Char|\n";
    ASSERT_NO_FATAL_FAILURE(StartOver(file));
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "Float"));
    // Spoiled only now, because the start had to read the stored list first.
    ASSERT_NO_FATAL_FAILURE(Spoil());
    {
        ModalDriver driver({ModalDriver::Click("OK")});
        CtrlDel(MainForm->PType);
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].caption, "Kelvane");
        EXPECT_EQ(driver.Seen()[0].text, "Unable to write to torwick.ini.");
    }
    EXPECT_EQ(Listed(MainForm->PType), Entries({"Boolean", "Char"}));
    EXPECT_EQ(MainForm->PType->Text(), "");
    ASSERT_NO_FATAL_FAILURE(Mend());
    // List and file now differ: the running box has lost "Float", but the file still has it, so a
    // later start would list it again.
    EXPECT_EQ(Stored(), file);
}

TEST_F(PickListTest, AStoreKeepsEveryOtherByteOfTheFile)
{
    // Mixes what a rewrite could damage: "\r\n" line ends, a byte that is not valid UTF-8,
    // comments, a section name in lower case and a key "classes" in another section.
    const std::string before =
        "; the designer's own, caf\xE9\r\n[Window]\r\nLeft=10\r\n\r\n[lists]\r\nGroups=Standard|Mine|\r\n"
        "; kept with the lists\r\n\r\n[Other]\r\nclasses=keep\r\n";
    ASSERT_NO_FATAL_FAILURE(StartOver(before));
    EXPECT_EQ(Listed(MainForm->CGroup), Entries({"Standard", "Mine"}));
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CGroup, "Extra"));
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CGroup));
    // Typed as the user types it, held and stored as the one byte E9.
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TCaf\u00E9"));
    ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
    EXPECT_EQ(MainForm->CBase->Text(), "TCaf\xE9");
    // Groups grows on its own line. The section had no classes key, so a new line goes after its
    // last key and before the comment, ending in "\r\n" like the rest. The section is found
    // although it is spelled "[lists]", and the key in [Other] is left alone.
    EXPECT_EQ(Stored(),
        "; the designer's own, caf\xE9\r\n[Window]\r\nLeft=10\r\n\r\n[lists]\r\nGroups=Standard|Mine|"
        "Extra|\r\nclasses=" +
            Joined(With(BaseClasses, "TCaf\xE9")) + "\r\n; kept with the lists\r\n\r\n[Other]\r\nclasses=keep\r\n");
}

TEST_F(PickListTest, AListPast255BytesGivesUpItsOldestEntries)
{
    Entries full;  // 28 entries of 9 bytes with the separator: 252 bytes
    for (int i = 100; i < 128; ++i) full.push_back("Entry" + std::to_string(i));
    // With "TMyBase|" the full list would take 252 + 8 = 260 bytes. Dropping the oldest entry
    // leaves 243 + 8 = 251, which fits, and the new entry lands at index 27.
    const Entries newest(full.begin() + 1, full.end());
    // Counted from the newest entry, "TNewBase10" and long40 take 11 + 41 = 52 bytes. long205
    // would bring that to 258, so the list ends there, although "Old" with its 4 bytes would still
    // fit.
    const std::string long205(205, 'y'), long40(40, 'z');
    const struct {
        Entries stored;
        std::string text;
        Entries entries;
        int selected;
        Entries storedAfter;
    } cases[] = {
        {full, "TMyBase", With(newest, "TMyBase"), 27, With(newest, "TMyBase")},
        // The entry that no longer fits ends the list: an older, shorter one does not slip in behind it.
        {{"Old", long205, long40}, "TNewBase10", {long40, "TNewBase10"}, 1, {long40, "TNewBase10"}},
        // With its separator exactly 255.
        {full, std::string(254, 'x'), {std::string(254, 'x')}, 0, {std::string(254, 'x')}},
        // Too long to be stored at all: listed for this run, so that the box keeps showing it.
        {full, std::string(255, 'x'), With(full, std::string(255, 'x')), 28, full},
    };
    // A text of 254 bytes takes 255 with its separator and pushes out all 28 old entries. One of
    // 255 would take 256: it joins the list at index 28, while the file keeps the old entries.
    for (const auto& [stored, text, entries, selected, storedAfter] : cases) {
        Stop();
        ASSERT_NO_FATAL_FAILURE(StartOver(ListsFile("classes", stored)));
        // Makes sure that the start itself cuts nothing, so that any loss seen below comes from
        // leaving the box.
        ASSERT_EQ(Listed(MainForm->CBase), stored);
        ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, text));
        ASSERT_NO_FATAL_FAILURE(LeaveByTab(MainForm->CBase));
        EXPECT_EQ(Listed(MainForm->CBase), entries) << text;
        EXPECT_EQ(MainForm->CBase->ItemIndex(), selected) << text;
        EXPECT_EQ(MainForm->CBase->Text(), text) << text;
        EXPECT_EQ(Stored(), ListsFile("classes", storedAfter)) << text;
    }
}

// Enter in PType presses Add, whose move of the focus to CProp leaves the box
// after the property has taken the typed type. A failed store then ends Add
// with one error report.
TEST_F(PickListTest, EnterInPTypeAddsThePropertyThenLeavesTheBox)
{
    const Entries added = With(PropertyTypes, "TMyType");
    const struct {
        bool writable;
        std::size_t errorBoxes;
        int selected;  // the reload and the selection happen only after a store
    } cases[] = {{true, 0, 12}, {false, 1, -1}};
    for (const auto& [writable, errorBoxes, selected] : cases) {
        Stop();
        Forget();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(NameAProperty());
        ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "TMyType"));
        if (!writable) {
            // In braces: the expectation is an if of its own.
            ASSERT_NO_FATAL_FAILURE(Spoil());
        }
        {
            ModalDriver driver({ModalDriver::Click("OK")});
            QTest::keyClick(MainForm->PType, Qt::Key_Return);
            ASSERT_EQ(driver.Seen().size(), errorBoxes) << writable;
            for (const vcl::testing::SeenBox& box : driver.Seen())
                EXPECT_EQ(box.text, "Unable to write to torwick.ini.");
        }
        ASSERT_EQ(MainForm->Properties().Count(), 1) << writable;
        EXPECT_EQ(MainForm->Properties().EntryAt(0).Values.PropTypeName, "TMyType");
        EXPECT_TRUE(MainForm->CProp->hasFocus()) << writable;
        EXPECT_EQ(Listed(MainForm->PType), added) << writable;
        EXPECT_EQ(MainForm->PType->Text(), "TMyType") << writable;
        EXPECT_EQ(MainForm->PType->ItemIndex(), selected) << writable;
        if (!writable) {
            ASSERT_NO_FATAL_FAILURE(Mend());
            EXPECT_FALSE(IniExists());
        } else {
            EXPECT_EQ(Stored(), ListsFile("Types", added));
        }
    }
}

// Alt+R presses Remove without moving the focus; Remove empties CProp, which
// disables the focused PType. That is no exit from the box: nothing is added.
TEST_F(PickListTest, RemoveDisablingTheFocusedPTypeAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);
    ASSERT_TRUE(MainForm->PRemove->Enabled());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "TMyType"));
    QTest::keyClick(MainForm->PType, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->Properties().Count() == 0; }));
    EXPECT_FALSE(MainForm->PType->Enabled());
    EXPECT_EQ(Listed(MainForm->PType), PropertyTypes);
    EXPECT_FALSE(IniExists());
}

// Exit does not move the focus either, and closing the window is no exit from the box.
TEST_F(PickListTest, QuittingWithANewTextInABoxStoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(NameAProperty());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->PType, "TMyType"));
    {
        // Exit asks before it closes. The driver stands ready first, because trigger returns only
        // after the answer.
        ModalDriver driver({ModalDriver::Click("&OK")});
        MainForm->ExitItem->trigger();
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    EXPECT_TRUE(vcl::Application->Terminated());
    Stop();
    // Checked after Stop, since taking down the window with the focus still in PType could also be
    // mistaken for an exit.
    EXPECT_FALSE(IniExists());
}

TEST_F(PickListTest, AToolButtonTakesNoFocusSoTheBoxIsNotLeft)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TMyBase"));
    {
        ModalDriver driver({ModalDriver::Click("&No")});
        QTest::mouseClick(MainForm->NewBtn, Qt::LeftButton);
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    // Neither the click on the button nor the question that opened counts as leaving, so the
    // unfinished text is not added.
    EXPECT_EQ(Listed(MainForm->CBase), BaseClasses);
    EXPECT_TRUE(MainForm->CBase->hasFocus());
    EXPECT_FALSE(IniExists());
}

// The menu, opened with the keyboard or the mouse, takes the keys but is no exit from the box.
TEST_F(PickListTest, TheMenuOpenedFromABoxIsNoExitFromIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The ways return nothing so that ASSERT can be used inside them; the loop's
    // ASSERT_NO_FATAL_FAILURE passes their failures on.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Alt alone",
            [] {
                QTest::keyClick(MainForm->CBase, Qt::Key_Alt);
                // Alt alone moves the focus to the menu bar, so Escape goes to whichever widget
                // holds it now, not to CBase.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }},
        {"Alt+F",
            [] {
                QTest::keyClick(MainForm->CBase, Qt::Key_F, Qt::AltModifier);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm->FileMenu));
                QTest::keyClick(MainForm->FileMenu, Qt::Key_Escape);
                // The first Escape closes the menu; this one goes to the widget that then has the
                // focus, to get out of the menu bar.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }},
        {"a click on Help",
            [] {
                QTest::mouseClick(MainForm->MainMenu, Qt::LeftButton, {},
                    MainForm->MainMenu->actionGeometry(MainForm->Help1->menuAction()).center());
                ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm->Help1));
                MainForm->Help1->hide();
            }},
    };
    for (const auto& [what, openAndClose] : ways) {
        SCOPED_TRACE(what);
        // Clicks into CBase again and replaces its text, so each way starts from the same unlisted
        // text in a focused box.
        ASSERT_NO_FATAL_FAILURE(TypeInto(MainForm->CBase, "TMyBase"));
        ASSERT_NO_FATAL_FAILURE(openAndClose());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(Listed(MainForm->CBase), BaseClasses);
        EXPECT_FALSE(IniExists());
        // The focus may come back only after further events, so this waits for it instead of
        // checking once.
        EXPECT_TRUE(QTest::qWaitFor([] { return MainForm->CBase->hasFocus(); })) << QApplication::focusWidget();
    }
}
