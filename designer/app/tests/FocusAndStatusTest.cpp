// Where the focus goes when the focused control is disabled, and what the
// status line shows once a modal box or dialog has closed.

#include "WindowFixture.h"

#include "EventRules.h"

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
    EXPECT_EQ(StatusLine(), QString::fromStdString(vcl::LongHintAt(under ? under : MainForm)));
}
