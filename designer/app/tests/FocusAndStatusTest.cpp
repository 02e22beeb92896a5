// Where the focus goes when the focused control is disabled, where Tab enters the radio pair
// after a handler checked one of it, and what the status line shows once a modal box or dialog has closed.

#include "EventRules.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QFileDialog>

#include <functional>
#include <string>
#include <vector>

using vcl::testing::ModalDriver;

namespace {

QString StatusLine() { return QString::fromStdString(MainForm->StatusBar->Caption().Str()); }

// Everything a stray key could change.
std::vector<std::string> Texts()
{
    const TMainForm& f = *MainForm;
    return {f.CName->Text().Str(), f.CBase->Text().Str(), f.CGroup->Text().Str(), f.CComment->Text().Str(),
        f.CProp->Text().Str(), f.PType->Text().Str(), f.PRead->Text().Str(), f.PWrite->Text().Str(),
        f.PDefault->Text().Str(), std::to_string(f.PBox->Count())};
}

struct DisablingCase {
    const char* what;
    std::function<void()> disableTheFocused;
};

void PrintTo(const DisablingCase& c, std::ostream* out) { *out << c.what; }

void TypeANameAndAProperty()
{
    QTest::mouseClick(MainForm->CName, Qt::LeftButton);
    QTest::keyClicks(MainForm->CName, "TBlink");
    QTest::mouseClick(MainForm->CProp, Qt::LeftButton);
    QTest::keyClicks(MainForm->CProp, "Color");
}

const std::vector<DisablingCase> DisablingCases = {
    // New empties CName and CProp while the cursor is in CProp.
    {"NewWhileInCProp",
        [] {
            TypeANameAndAProperty();
            QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);
            ASSERT_TRUE(MainForm->PRemove->Enabled());
            QTest::mouseClick(MainForm->CProp, Qt::LeftButton);
            ModalDriver driver({ModalDriver::Click("&Yes")});
            MainForm->New1->trigger();
            ASSERT_EQ(driver.Seen().size(), 1u);
            ASSERT_TRUE(MainForm->PRemove->Enabled());  // New leaves it enabled
        }},
    // The click gives Remove the focus; the removal disables it.
    {"RemoveClicked",
        [] {
            TypeANameAndAProperty();
            QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);
            QTest::mouseClick(MainForm->PRemove, Qt::LeftButton);
            ASSERT_EQ(MainForm->PBox->Count(), 0);
        }},
    // Emptying the property name disables the focused type box.
    {"CPropEmptiedWhileInPType",
        [] {
            TypeANameAndAProperty();
            QTest::mouseClick(MainForm->PType->lineEdit(), Qt::LeftButton);
            MainForm->CProp->SetText("");
        }},
};

class DisablingTheFocused : public WindowTest, public ::testing::WithParamInterface<DisablingCase> {};

}  // namespace

TEST_P(DisablingTheFocused, LeavesTheFocusOnNoControlKeysGoNowhereAndTabStartsAtCName)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().disableTheFocused());
    EXPECT_EQ(QApplication::focusWidget(), nullptr)
        << QApplication::focusWidget()->objectName().toStdString() << " took the focus";
    EXPECT_TRUE(MainForm->isActiveWindow());

    const std::vector<std::string> before = Texts();
    QTest::keyClicks(MainForm, "xy");
    QTest::keyClick(MainForm, Qt::Key_Return);  // presses nothing, so Add adds nothing
    QTest::keyClick(MainForm, Qt::Key_Space);
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    QTest::keyClick(MainForm, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), MainForm->CName);
    // No entry of the list was made current, so it draws no focus frame.
    EXPECT_FALSE(MainForm->PBox->currentIndex().isValid());
}

INSTANTIATE_TEST_SUITE_P(FocusAndStatus, DisablingTheFocused, ::testing::ValuesIn(DisablingCases),
    [](const ::testing::TestParamInfo<DisablingCase>& c) { return std::string(c.param.what); });

namespace {

struct BoxCase {
    const char* what;
    std::vector<ModalDriver::Answer> answers;
    std::function<void()> open;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.what; }

// Answered with keys, so that the pointer stays where it rests.
const std::vector<BoxCase> BoxCases = {
    {"NewAnsweredNo", {ModalDriver::Key(Qt::Key_Escape)}, [] { MainForm->New1->trigger(); }},
    {"QuitCancelled", {ModalDriver::Key(Qt::Key_Escape)}, [] { MainForm->ExitItem->trigger(); }},
    {"AboutBox", {ModalDriver::Key(Qt::Key_Return)}, [] { MainForm->About1->trigger(); }},
    {"SaveDialogCancelled", {ModalDriver::Key(Qt::Key_Escape)}, [] { MainForm->SaveItem->trigger(); }},
    // Add with the class name emptied: the standard error report.
    {"ErrorReport", {ModalDriver::Key(Qt::Key_Return)},
        [] {
            MainForm->CName->SetText("TBlink");
            MainForm->CProp->SetText("Color");
            MainForm->CName->SetText("");
            // As a click on Add runs it, without moving the pointer there.
            EXPECT_FALSE(vcl::Dispatch([] { MainForm->PAdd->Click(); }));
        }},
};

class AfterABoxCloses : public WindowTest, public ::testing::WithParamInterface<BoxCase> {};

}  // namespace

TEST_P(AfterABoxCloses, TheStatusLineShowsTheHintOfTheControlUnderThePointer)
{
    QTest::mouseMove(MainForm->CName);
    ASSERT_EQ(StatusLine(), "Enter the new component name here");
    {
        // The box takes the pointer: the window hears that the pointer left it, as from the
        // window system, and the status line empties; then the box is answered.
        std::vector<ModalDriver::Answer> answers;
        for (const ModalDriver::Answer& answer : GetParam().answers)
            answers.push_back(ModalDriver::Then(
                [](QWidget*) {
                    QEvent leave(QEvent::Leave);
                    QApplication::sendEvent(MainForm, &leave);
                    EXPECT_EQ(StatusLine(), "");
                },
                answer));
        ModalDriver driver(answers);
        GetParam().open();
        EXPECT_TRUE(driver.AllAnswered());
    }
    EXPECT_EQ(StatusLine(), "Enter the new component name here");
}

INSTANTIATE_TEST_SUITE_P(FocusAndStatus, AfterABoxCloses, ::testing::ValuesIn(BoxCases),
    [](const ::testing::TestParamInfo<BoxCase>& c) { return std::string(c.param.what); });

// Answered with a click, the pointer rests where the button was: over the window now.
TEST_F(WindowTest, AfterABoxIsAnsweredByAClickTheStatusLineShowsTheHintUnderTheButtonsPlace)
{
    QTest::mouseMove(MainForm->CName);
    QPoint buttonPlace;
    {
        ModalDriver driver({ModalDriver::Then(
            [&](QWidget* box) {
                for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                    if (button->text() == "&No") buttonPlace = button->mapToGlobal(button->rect().center());
            },
            ModalDriver::Click("&No"))});
        MainForm->New1->trigger();
        ASSERT_TRUE(driver.AllAnswered());
    }
    const QWidget* under = MainForm->childAt(MainForm->mapFromGlobal(buttonPlace));
    EXPECT_EQ(StatusLine(), vcl::LongHintAt(under ? under : MainForm));
}

namespace {

// From PDefault into the radio pair, and the arrow key: the user's way to Public.
void ChoosePublicByKeyboard()
{
    QTest::mouseClick(MainForm->PDefault, Qt::LeftButton);
    QTest::keyClick(MainForm->PDefault, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(MainForm->BPublic->Checked());
    ASSERT_EQ(FocusedName(), "BPublic");
}

struct TabStopCase {
    const char* what;
    std::function<void()> leave;  // the session before, ending with the property group enabled
    bool published;               // the choice it leaves checked
};

void PrintTo(const TabStopCase& c, std::ostream* out) { *out << c.what; }

const std::vector<TabStopCase> TabStopCases = {
    {"AtStart", [] { TypeANameAndAProperty(); }, true},
    // New checks "Published" again while the user's last tab stop was Public.
    {"PublicByKeyboardThenNew",
        [] {
            TypeANameAndAProperty();
            ASSERT_NO_FATAL_FAILURE(ChoosePublicByKeyboard());
            ModalDriver driver({ModalDriver::Click("&Yes")});
            MainForm->New1->trigger();
            ASSERT_TRUE(driver.AllAnswered());
            ASSERT_TRUE(MainForm->BPublish->Checked());
            TypeANameAndAProperty();
        },
        true},
    // A click in the list loads a published entry while the user was on Public.
    {"PublicByKeyboardThenAPublishedEntryLoaded",
        [] {
            TypeANameAndAProperty();
            QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);  // Color, published
            QTest::keyClicks(MainForm->CProp, "Width");
            ASSERT_NO_FATAL_FAILURE(ChoosePublicByKeyboard());
            QTest::keyClick(MainForm->BPublic, Qt::Key_Return);  // Width, public
            ClickListedEntry(0);
            ASSERT_EQ(MainForm->CProp->Text(), "Color");
        },
        true},
    // And the other way round: a public entry loaded while the user was on Published.
    {"PublishedThenAPublicEntryLoaded",
        [] {
            TypeANameAndAProperty();
            QTest::mouseClick(MainForm->BPublic, Qt::LeftButton);
            QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);  // Color, public
            QTest::keyClicks(MainForm->CProp, "Width");
            QTest::mouseClick(MainForm->BPublish, Qt::LeftButton);
            QTest::mouseClick(MainForm->PAdd, Qt::LeftButton);  // Width, published
            ClickListedEntry(0);
            ASSERT_EQ(MainForm->CProp->Text(), "Color");
        },
        false},
};

class RadioTabStop : public WindowTest, public ::testing::WithParamInterface<TabStopCase> {};

}  // namespace

// The checked button is the pair's one tab stop, whether the user or a handler checked it; the
// arrow from there moves the choice, and what is stored is what the pair shows.
TEST_P(RadioTabStop, TabIntoThePairLandsOnTheCheckedButton)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().leave());
    const bool published = GetParam().published;
    ASSERT_EQ(MainForm->BPublish->Checked(), published);
    const std::string checked = published ? "BPublish" : "BPublic";

    QTest::mouseClick(MainForm->PDefault, Qt::LeftButton);
    QTest::keyClick(MainForm->PDefault, Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), checked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), "PAdd");
    QTest::keyClick(MainForm->PAdd, Qt::Key_Backtab);
    EXPECT_EQ(FocusedName(), checked);

    QTest::keyClick(QApplication::focusWidget(), published ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(MainForm->BPublish->Checked(), !published);
    EXPECT_EQ(FocusedName(), published ? "BPublic" : "BPublish");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const torwick::PropertyList& list = MainForm->Properties();
    const int added = MainForm->PBox->ItemIndex();
    ASSERT_GE(added, 0);
    EXPECT_EQ(list.EntryAt(added).Label, MainForm->CProp->Text());
    EXPECT_EQ(list.EntryAt(added).Values.IsPublished, !published);
}

INSTANTIATE_TEST_SUITE_P(FocusAndStatus, RadioTabStop, ::testing::ValuesIn(TabStopCases),
    [](const ::testing::TestParamInfo<TabStopCase>& c) { return std::string(c.param.what); });
