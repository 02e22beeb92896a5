#include "Inicombo.h"

#include "Application.h"
#include "Exceptions.h"
#include "ScratchConfiguration.h"
#include "TestApplication.h"
#include "TestFiles.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::string>;

class IniComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application_ = torwick::testing::MakeApplication();
        box_ = std::make_unique<TIniCombo>();
        box_->Filename = "torwick.ini";
        box_->Section = "Lists";
        box_->Item = "Groups";
        for (const char* entry :
            {"Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""})
            box_->Items().Add(entry);
    }
    void TearDown() override
    {
        box_.reset();
        application_.reset();
    }

    fs::path IniPath() const { return scratch_.Config() / "torwick.ini"; }
    void Store(const std::string& text) const { torwick::testing::WriteBytes(IniPath(), text); }
    std::string Stored() const { return torwick::testing::FileBytes(IniPath()); }
    static std::string Joined(const Entries& entries)
    {
        std::string value;
        for (const std::string& entry : entries) value += entry + "|";
        return value;
    }
    Entries Listed() const
    {
        Entries entries;
        for (int i = 0; i < box_->Items().Count(); ++i) entries.push_back(box_->Items()[i].Str());
        return entries;
    }

    const Entries builtIn{
        "Standard", "Additional", "Data Access", "Data Controls", "Dialogs", "System", "VBX", "Samples", ""};
    torwick::testing::ScratchConfiguration scratch_;
    // Declared before box_, since members are destroyed in reverse order and the box must go
    // first.
    std::unique_ptr<vcl::TApplication> application_;
    std::unique_ptr<TIniCombo> box_;
};

}  // namespace

TEST_F(IniComboTest, LoadsTheStoredValueIntoTheList)
{
    // The final separator is optional, but two in a row enclose an empty entry. The 300-byte case
    // has to stay last: its 255-byte entry needs 256 with a separator, so another LoadItems on
    // this box would carry it over into the next case's list.
    const std::pair<std::string, Entries> cases[] = {
        {"A|B", {"A", "B"}},
        {"A|B|", {"A", "B"}},
        {"A||B", {"A", "", "B"}},
        {"|A", {"", "A"}},
        {"|", {""}},
        {"A|a|A|", {"A", "a", "A"}},
        {std::string(300, 'x'), {std::string(255, 'x')}},
    };
    for (const auto& [value, entries] : cases) {
        Store("[Lists]\nGroups=" + value + "\n");
        // Text left in the field makes it visible that a load empties it.
        box_->SetText("typed");
        box_->LoadItems();
        EXPECT_EQ(Listed(), entries) << value;
        EXPECT_EQ(box_->Text(), "") << value;
        EXPECT_EQ(box_->ItemIndex(), -1) << value;
    }
}

TEST_F(IniComboTest, KeepsItsListWhenNothingIsStored)
{
    // In turn: no file at all, an empty value, the section absent, the key absent. Each reads as
    // an empty value, on which LoadItems returns before it touches text or list.
    const std::string files[] = {"", "[Lists]\nGroups=\n", "[Other]\nGroups=A|\n", "[Lists]\nTypes=A|\n"};
    for (const std::string& file : files) {
        if (!file.empty()) Store(file);
        box_->SetText("typed");
        box_->LoadItems();
        EXPECT_EQ(Listed(), builtIn) << file;
        EXPECT_EQ(box_->Text(), "typed") << file;
    }
    // Reading a file that does not exist must not create it.
    fs::remove(IniPath());
    box_->LoadItems();
    EXPECT_FALSE(fs::exists(IniPath()));
}

TEST_F(IniComboTest, StoresEveryEntryFollowedByTheSeparator)
{
    // The comment, the neighbouring key and the other section must come through the save
    // unchanged, with the new key placed before the blank line.
    Store("; mine\n[Lists]\nclasses=TA|\n\n[Else]\nx=1\n");
    box_->SaveItems();
    EXPECT_EQ(Stored(),
        "; mine\n[Lists]\nclasses=TA|\nGroups=Standard|Additional|Data Access|Data Controls|"
        "Dialogs|System|VBX|Samples||\n\n[Else]\nx=1\n");
    EXPECT_EQ(Listed(), builtIn);
    box_->LoadItems();
    EXPECT_EQ(Listed(), builtIn);  // the empty entry survives storing and reading
}

TEST_F(IniComboTest, DropsTheOldestEntriesToFit255BytesAndKeepsTheUnstorableListed)
{
    Entries thirty;  // 9 bytes each with the separator
    for (int i = 0; i < 30; ++i) thirty.push_back("Entry" + std::to_string(100 + i));
    const Entries newest(thirty.begin() + 2, thirty.end());  // 28 entries take 252 bytes, 29 would take 261
    const std::string y254(254, 'y'), z255(255, 'z'), a255(255, 'a');
    // Saving walks from the newest entry back. With y254 the value is full at 254 + 1 = 255, so
    // "Old" no longer fits and the walk stops. An entry of 255 bytes is skipped instead, and older
    // ones are still tried. Loading appends such entries after the stored ones, which is why
    // {z255, "Old"} comes back as {"Old", z255}.
    const struct {
        const char* what;
        Entries entries;
        std::string stored;
        Entries listed;  // after the value is loaded again
    } cases[] = {
        {"the oldest give way", thirty, Joined(newest), newest},
        {"exactly 255 with its separator", {"Old", y254}, y254 + "|", {y254}},
        {"too long, last", {"Old", z255}, "Old|", {"Old", z255}},
        {"too long, first", {z255, "Old"}, "Old|", {"Old", z255}},
        {"too long, between", {"A", a255, "B", z255}, "A|B|", {"A", "B", a255, z255}},
        {"too long, alone", {z255}, "", {z255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value from before shows that each save replaces it, even with an empty one.
        Store("[Lists]\nGroups=Before|\n");
        box_->Items().Clear();
        for (const std::string& entry : c.entries) box_->Items().Add(entry);
        box_->SaveItems();
        EXPECT_EQ(Stored(), "[Lists]\nGroups=" + c.stored + "\n");
        // An empty value keeps the list as it is; otherwise it is read back.
        box_->LoadItems();
        EXPECT_EQ(Listed(), c.stored.empty() ? c.entries : c.listed);
    }

    // Once gone from the list, the unstorable entry does not come back.
    box_->Items().Clear();
    for (const std::string& entry : {std::string("Old"), z255}) box_->Items().Add(entry);
    box_->SaveItems();
    box_->LoadItems();
    // After the load the list is {"Old", z255}, so index 1 is the unstorable entry.
    box_->Items().Delete(1);
    box_->SaveItems();
    box_->LoadItems();
    EXPECT_EQ(Listed(), Entries{"Old"});
}

TEST_F(IniComboTest, TheEditFieldTakesAtMost255TypedCharacters)
{
    box_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
    box_->setFocus();
    // The last 45 of the 300 keys must be refused.
    QTest::keyClicks(box_.get(), QString(300, u'k'));
    EXPECT_EQ(box_->lineEdit()->text(), QString(255, u'k'));
    EXPECT_EQ(box_->lineEdit()->maxLength(), 255);
    EXPECT_EQ(box_->Text(), std::string(255, 'k'));
    // Typing at the limit changes nothing, also in the middle of the text.
    box_->lineEdit()->setCursorPosition(10);
    QTest::keyClicks(box_.get(), "mm");
    EXPECT_EQ(box_->lineEdit()->text(), QString(255, u'k'));
}

TEST_F(IniComboTest, StartsWithTheBarAsSeparatorAndLoadsOnceTheLayoutIsReadOnlyWithAFileName)
{
    Store("[Lists]\nGroups=A|B|\nTypes=C;D;\n");
    TIniCombo fresh;
    EXPECT_EQ(fresh.Separator, '|');
    EXPECT_TRUE(fresh.Filename.Empty());
    EXPECT_TRUE(fresh.Section.Empty());
    EXPECT_TRUE(fresh.Item.Empty());

    // Settings are plain values: setting the file name loads nothing.
    box_->Filename = "torwick.ini";
    EXPECT_EQ(Listed(), builtIn);
    // Called by hand, as no stored layout is read here.
    box_->Loaded();
    EXPECT_EQ(Listed(), (Entries{"A", "B"}));

    // Another separator cuts the value at its own character.
    box_->Item = "Types";
    // With '|' still set, "C;D;" would load as one single entry.
    box_->Separator = ';';
    box_->LoadItems();
    EXPECT_EQ(Listed(), (Entries{"C", "D"}));
    box_->Items().Add("E");
    box_->SaveItems();
    EXPECT_EQ(Stored(), "[Lists]\nGroups=A|B|\nTypes=C;D;E;\n");

    // Without a file name the layout's end loads nothing.
    box_->Filename = "";
    // Section and Item still name a stored list, so only the empty file name holds the load back.
    box_->Items().Clear();
    box_->Items().Add("kept");
    box_->Loaded();
    EXPECT_EQ(Listed(), Entries{"kept"});
}

TEST_F(IniComboTest, AFailedWriteRaisesTheFileName)
{
    fs::remove_all(scratch_.Config());
    torwick::testing::WriteBytes(scratch_.Config(), "not a directory");
    try {
        box_->SaveItems();
        FAIL() << "the write did not fail";
    } catch (const vcl::EIniFileError& error) {
        EXPECT_EQ(error.Message(), "Unable to write to torwick.ini");
    }
    EXPECT_EQ(Listed(), builtIn);
}
