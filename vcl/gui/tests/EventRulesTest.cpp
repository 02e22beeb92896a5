// The event rules: which changes raise which handler, nested in which order,
// and where an error raised anywhere in a handler ends up.

#include "Dialogs.h"
#include "Exceptions.h"
#include "Fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>

using vcl::testing::ModalDriver;

namespace {

QStringList Strings(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items) list << QString::fromLatin1(item);
    return list;
}

// The focused control by name, so that a failure says where the focus went.
std::string Focused()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "no control";
}

}  // namespace

TEST_F(GuiLayer, EditRaisesChangeForEveryTypedKeyAndEverySetText)
{
    form->Edit1->setFocus();
    Type(form->Edit1, "ab");
    form->Edit1->SetText("xyz");
    form->Edit1->SetText("xyz");          // equal, byte for byte: nothing
    form->Edit1->SetText("xyz\r\nmore");  // its first line, all the box holds, is equal: nothing
    form->Edit1->SetEnabled(false);
    form->Edit1->SetText("");  // a disabled box still raises it
    EXPECT_EQ(Ran("Edit1Change"),
        Strings({"Edit1Change(Edit1)", "Edit1Change(Edit1)", "Edit1Change(Edit1)", "Edit1Change(Edit1)"}));
    EXPECT_EQ(form->Edit1->Text(), "");
}

TEST_F(GuiLayer, ChangeSetByAHandlerRunsNestedBeforeTheSetterReturns)
{
    form->Then["Edit1Change"] = [&] {
        form->Edit2->SetText(form->Edit1->Text());
        form->Log << "Edit1Change goes on";
    };
    form->Then["Edit2Change"] = [&] {
        form->Log << "Edit2 holds " + QString::fromStdString(form->Edit2->Text().Str());
    };
    form->Edit1->setFocus();
    Type(form->Edit1, "Q");
    EXPECT_EQ(form->Log, Strings({"Edit1Change(Edit1)", "Edit2Change(Edit2)", "Edit2 holds Q", "Edit1Change goes on"}));
}

TEST_F(GuiLayer, ComboRaisesChangeOnlyForTypingAndPicking)
{
    vcl::TComboBox& combo = *form->Combo1;
    EXPECT_EQ(combo.Text(), "");  // the built-in entries select nothing
    EXPECT_EQ(combo.ItemIndex(), -1);

    combo.SetText("set");
    combo.Items().Add("Gamma");
    combo.SetItemIndex(0);
    combo.Items().Delete(1);
    EXPECT_TRUE(form->Log.isEmpty());
    EXPECT_EQ(combo.Text(), "Alpha");

    combo.setFocus();
    combo.lineEdit()->selectAll();
    Type(&combo, "Ga");
    QTest::keyClick(&combo, Qt::Key_Down);  // the next entry, as a pick
    EXPECT_EQ(Ran("Combo1"),
        Strings({"Combo1KeyDown 71", "Combo1Change(Combo1)", "Combo1KeyDown 65", "Combo1Change(Combo1)",
            "Combo1KeyDown 40", "Combo1Change(Combo1)"}));
}

TEST_F(GuiLayer, ComboListOperationsKeepTextAndSelectionAsThePlatformDoes)
{
    vcl::TComboBox& combo = *form->Combo1;
    combo.SetText("typed");
    EXPECT_EQ(combo.Items().Add("Gamma"), 2);  // the new entry's index, at the end
    EXPECT_EQ(combo.Items().Add("Alpha"), 3);  // a duplicate is an entry of its own
    EXPECT_EQ(combo.Items()[3], "Alpha");
    EXPECT_EQ(combo.Text(), "typed");
    EXPECT_EQ(combo.ItemIndex(), -1);

    combo.SetItemIndex(1);    // Beta
    combo.Items().Delete(3);  // after the selected entry
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Items().Count(), 3);
    combo.Items().Delete(0);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.Text(), "Beta");
    combo.Items().Delete(0);  // the selected entry: the text stays
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "Beta");

    combo.Items().Clear();
    EXPECT_EQ(combo.Items().Count(), 0);
    EXPECT_EQ(combo.Text(), "");
    EXPECT_EQ(combo.Items().Add("First"), 0);  // Qt would select the first entry of an empty list
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "");
}

TEST_F(GuiLayer, LeavingOrEnterInAComboPicksNothingAndInsertsNothing)
{
    vcl::TComboBox& combo = *form->Combo1;
    combo.setFocus();
    Type(&combo, "Beta");
    QTest::keyClick(&combo, Qt::Key_Return);
    form->Edit2->setFocus();
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Items().Count(), 2);
    EXPECT_EQ(form->Log.count("Combo1Change(Combo1)"), 4);  // the four keys, nothing for leaving
}

TEST_F(GuiLayer, AComboCompletesNothingTypedAsTheBeginningOfAnEntry)
{
    // The boxes share one stand-in completer: one made after the form's own completes nothing either.
    vcl::TComboBox later(form->Combo1->parentWidget());
    later.Items().Add("Alphabet");
    later.show();
    for (vcl::TComboBox* combo : {form->Combo1, &later}) {
        SCOPED_TRACE(combo == &later ? "the later box" : "Combo1");
        EXPECT_EQ(combo->lineEdit()->completer(), nullptr);
        combo->setFocus();
        Type(combo, "Al");
        EXPECT_EQ(combo->Text(), "Al");
        EXPECT_EQ(combo->ItemIndex(), -1);
    }
}

TEST_F(GuiLayer, ComboKeyDownGetsVirtualKeyAndShiftState)
{
    form->Combo1->setFocus();
    QTest::keyClick(form->Combo1, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(form->Combo1, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    // The modifier keys themselves come down too, as on the platform.
    EXPECT_EQ(form->Log,
        Strings({"Combo1KeyDown 17 Ctrl", "Combo1KeyDown 46 Ctrl", "Combo1KeyDown 16 Shift",
            "Combo1KeyDown 17 Shift Ctrl", "Combo1KeyDown 46 Shift Ctrl"}));
}

TEST_F(GuiLayer, RadioRaisesClickWhenItBecomesChecked)
{
    struct Case {
        const char* what;
        std::function<void(TestForm&)> step;
        QStringList log;
        bool firstChecked, secondChecked;
    };
    const std::vector<Case> cases = {
        {"set the checked one", [](TestForm& f) { f.Radio1->SetChecked(true); }, {}, true, false},
        {"set the other", [](TestForm& f) { f.Radio2->SetChecked(true); }, Strings({"RadioClick(Radio2)"}), false,
            true},
        {"click the checked one", [](TestForm& f) { QTest::mouseClick(f.Radio1, Qt::LeftButton); }, {}, true, false},
        {"click the other", [](TestForm& f) { QTest::mouseClick(f.Radio2, Qt::LeftButton); },
            Strings({"RadioClick(Radio2)"}), false, true},
        {"arrow key to the other",
            [](TestForm& f) {
                f.Radio1->setFocus();
                QTest::keyClick(f.Radio1, Qt::Key_Down);
            },
            Strings({"RadioClick(Radio2)"}), false, true},
        {"uncheck", [](TestForm& f) { f.Radio1->SetChecked(false); }, {}, false, false},
        // Unchecked by the program, it is still one of the group: checking the other unchecks it.
        {"uncheck, then click each",
            [](TestForm& f) {
                f.Radio1->SetChecked(false);
                QTest::mouseClick(f.Radio1, Qt::LeftButton);
                QTest::mouseClick(f.Radio2, Qt::LeftButton);
            },
            Strings({"RadioClick(Radio1)", "RadioClick(Radio2)"}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Radio1->SetChecked(true);
        form->Log.clear();
        c.step(*form);
        EXPECT_EQ(Ran("RadioClick"), c.log);
        EXPECT_EQ(form->Radio1->Checked(), c.firstChecked);
        EXPECT_EQ(form->Radio2->Checked(), c.secondChecked);
    }
}

// Tab into the pair lands on the checked button, from before it and from after it, whoever checked it.
TEST_F(GuiLayer, TheCheckedRadioButtonIsTheTabStopOfItsGroup)
{
    struct Case {
        const char* what;
        std::function<void(TestForm&)> step;
        bool firstChecked;
    };
    const std::vector<Case> cases = {
        {"as built", [](TestForm&) {}, true},
        // The user was on the first; our code checks the second.
        {"set after the user was on the other",
            [](TestForm& f) {
                QTest::keyClick(f.Memo1, Qt::Key_Tab);
                ASSERT_EQ(Focused(), "Radio1");
                f.Radio2->SetChecked(true);
            },
            false},
        // The user moved to the second by an arrow key; our code checks the first again.
        {"set back after an arrow key",
            [](TestForm& f) {
                f.Radio1->setFocus();
                QTest::keyClick(f.Radio1, Qt::Key_Down);
                ASSERT_TRUE(f.Radio2->Checked());
                f.Radio1->SetChecked(true);
            },
            true},
        {"arrow key",
            [](TestForm& f) {
                f.Radio1->setFocus();
                QTest::keyClick(f.Radio1, Qt::Key_Down);
            },
            false},
        {"clicked", [](TestForm& f) { QTest::mouseClick(f.Radio2, Qt::LeftButton); }, false},
        // Pressed, then released off the button: it has the focus, but it is not checked.
        {"pressed and left",
            [](TestForm& f) {
                QTest::mousePress(f.Radio2, Qt::LeftButton);
                QTest::mouseRelease(f.Radio2, Qt::LeftButton, {}, QPoint(-5, -5));
                ASSERT_EQ(Focused(), "Radio2");
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Radio1->SetChecked(true);
        form->Memo1->setFocus();
        ASSERT_NO_FATAL_FAILURE(c.step(*form));
        ASSERT_EQ(form->Radio1->Checked(), c.firstChecked);
        QWidget* checked = c.firstChecked ? form->Radio1 : form->Radio2;
        form->Memo1->setFocus();
        QTest::keyClick(form->Memo1, Qt::Key_Tab);
        EXPECT_EQ(Focused(), checked->objectName().toStdString());
        QTest::keyClick(checked, Qt::Key_Tab);
        EXPECT_EQ(Focused(), "List1");
        QTest::keyClick(form->List1, Qt::Key_Backtab);
        EXPECT_EQ(Focused(), checked->objectName().toStdString());
    }
}

// The whole box takes the click and is what assistive technology is given, not only the
// indicator and the caption; "Two" is far narrower than the box.
TEST_F(GuiLayer, ARadioButtonTakesAClickAnywhereInItsBoxAndReadsWithTheWholeBox)
{
    vcl::TRadioButton& button = *form->Radio2;
    const QRect box = button.rect();
    ASSERT_GT(box.width(), button.fontMetrics().horizontalAdvance(button.text()) * 3);
    for (const QPoint& point : {QPoint(box.right(), box.center().y()), box.topRight(), box.bottomRight(),
             QPoint(box.width() * 3 / 4, box.bottom())}) {
        SCOPED_TRACE(std::to_string(point.x()) + "," + std::to_string(point.y()));
        form->Radio1->SetChecked(true);
        form->Log.clear();
        QTest::mouseClick(&button, Qt::LeftButton, {}, point);
        EXPECT_TRUE(button.Checked());
        EXPECT_EQ(Ran("RadioClick"), Strings({"RadioClick(Radio2)"}));
    }

    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->rect(), QRect(button.mapToGlobal(QPoint(0, 0)), button.size()));
    // Otherwise it reads as a radio button does.
    EXPECT_EQ(reading->role(), QAccessible::RadioButton);
    EXPECT_EQ(reading->text(QAccessible::Name), QStringLiteral("Two"));
    EXPECT_TRUE(reading->state().checkable);
    EXPECT_TRUE(reading->state().checked);
    form->Radio1->SetChecked(true);
    EXPECT_FALSE(reading->state().checked);
    // Its action checks it as a click does; on the checked button it changes nothing.
    form->Log.clear();
    QAccessibleActionInterface* action = reading->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    action->doAction(QAccessibleActionInterface::toggleAction());
    action->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(button.Checked());
    EXPECT_EQ(Ran("RadioClick"), Strings({"RadioClick(Radio2)"}));
    // A mnemonic is not read.
    button.setText(QStringLiteral("T&wo && more"));
    EXPECT_EQ(reading->text(QAccessible::Name), QStringLiteral("Two & more"));
}

TEST_F(GuiLayer, ListBoxRaisesClickOnlyForTheUsersSelection)
{
    Labels source;
    source.labels = {"Alpha", "Beta", "Gamma"};
    vcl::TListBox& list = *form->List1;
    // Without a source the box shows no entry.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.model()->rowCount(), 0);
    list.SetSource(&source);
    ASSERT_EQ(list.Count(), 3);

    list.SetItemIndex(1);
    EXPECT_TRUE(form->Log.isEmpty());

    // One click event for each selection: by the mouse, by a key, by a click on the selected entry.
    const QRect third = list.visualRect(list.model()->index(2, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(form->Log, Strings({"List1Click(List1)"}));
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(form->Log.size(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    EXPECT_EQ(form->Log, Strings({"List1Click(List1)", "List1Click(List1)", "List1Click(List1)"}));

    // Neither a click below the last entry nor Ctrl with the selected entry takes the selection
    // away: a one-choice list box keeps its choice, and raises nothing for the empty place.
    form->Log.clear();
    const QPoint belowTheLast(third.center().x(), third.bottom() + 2 * third.height());
    ASSERT_FALSE(list.indexAt(belowTheLast).isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, belowTheLast);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_TRUE(form->Log.isEmpty());
    QTest::mouseClick(
        list.viewport(), Qt::LeftButton, Qt::ControlModifier, list.visualRect(list.model()->index(1, 0)).center());
    EXPECT_EQ(list.ItemIndex(), 1);
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.ItemIndex(), 1);

    // The source changes first and the box hears of it after; no event.
    form->Log.clear();
    // The selected entry stays selected wherever entries come and go around it.
    struct Change {
        bool inserted;
        int position;
        int selected;  // afterwards; -1 once the selected entry itself has gone
    };
    for (const Change& c : std::vector<Change>{
             {true, 0, 2},   // before it
             {true, 2, 3},   // at its place, so it moves down
             {true, 5, 3},   // after it
             {false, 0, 2},  // before it
             {false, 3, 2},  // after it
             {false, 2, -1},
         }) {
        SCOPED_TRACE(std::to_string(c.inserted) + " " + std::to_string(c.position));
        if (c.inserted) {
            source.labels.insert(source.labels.begin() + c.position, "New" + std::to_string(c.position));
            list.ItemInserted(c.position);
        } else {
            source.labels.erase(source.labels.begin() + c.position);
            list.ItemRemoved(c.position);
        }
        EXPECT_EQ(list.ItemIndex(), c.selected);
        if (c.selected >= 0) {
            // In braces: the expectation is an if of its own.
            EXPECT_EQ(list.model()->index(c.selected, 0).data().toString(), "Beta");
        }
        EXPECT_EQ(list.Count(), static_cast<int>(source.labels.size()));
    }
    source.labels.clear();
    list.ItemsReset();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(form->Log.isEmpty());
}

TEST_F(GuiLayer, ErrorInAHandlerOfUserInputShowsTheStandardReportAndTheProgramGoesOn)
{
    vcl::Application->SetTitle(std::string(70, 'T'));
    form->Then["Button2Click"] = [&] {
        throw vcl::EInvalidOperation("Something failed");
        form->Log << "not reached";
    };
    Qt::TextFormat format = Qt::AutoText;
    ModalDriver driver({ModalDriver::Then(
        [&](QWidget* box) {
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                format = label->textFormat();
        },
        ModalDriver::Click("OK"))});
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(format, Qt::PlainText);  // a message is shown as it is, markup and all
    EXPECT_EQ(driver.Seen()[0].caption, QString(63, 'T'));
    EXPECT_EQ(driver.Seen()[0].text, "Something failed.");
    EXPECT_EQ(driver.Seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(driver.Seen()[0].buttons, Strings({"OK"}));
    EXPECT_EQ(form->Log, Strings({"Button2Click(Button2)"}));

    form->Log.clear();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(form->Log, Strings({"Button1Click(Button1)"}));
}

// What a handler throws that is no standard exception is reported all the same.
TEST_F(GuiLayer, AnErrorOfNoKnownKindIsReportedAsAnUnknownError)
{
    form->Then["Button2Click"] = [] { throw 42; };
    ModalDriver driver({ModalDriver::Click("OK")});
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].text, "Unknown error.");
    EXPECT_EQ(driver.Seen()[0].icon, QMessageBox::Critical);
}

// Told to end before its loop runs (by the main form's OnCreate, say), the program ends at once.
TEST_F(GuiLayer, RunAfterTerminateReturnsAtOnce)
{
    vcl::Application->Terminate();
    // A deadline that only a loop that did start would reach.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(5000);
    EXPECT_EQ(vcl::Application->Run(), 0);
}

// Without a form there is nothing to run.
TEST(GuiApplication, RunWithoutAFormReturnsAtOnce)
{
    const auto application = torwick::testing::MakeApplication();
    EXPECT_EQ(application->Run(), 0);
}

TEST_F(GuiLayer, ErrorOfAFocusOutThatSetFocusCausedEndsTheOutermostHandler)
{
    // Button2's click moves the focus from the combo; the combo's OnExit fails.
    form->Then["ControlExit"] = [] { throw vcl::EIniFileError("Unable to write to torwick.ini"); };
    form->Then["Button2Click"] = [&] {
        form->Log << "before SetFocus";
        form->Edit2->SetFocus();
        form->Log << "after SetFocus";
    };
    form->Combo1->setFocus();
    form->Log.clear();
    ModalDriver driver({ModalDriver::Click("OK")});
    // A speed-button-like press: the handler runs while the focus is still in the combo.
    form->Button2->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(form->Button2, Qt::LeftButton);

    EXPECT_EQ(form->Log, Strings({"Button2Click(Button2)", "before SetFocus", "ControlExit(Combo1)"}));
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].text, "Unable to write to torwick.ini.");
    EXPECT_TRUE(form->Edit2->hasFocus());  // the focus step itself took place
}

TEST_F(GuiLayer, ExitOnlyWhenTheFocusMovesToAnotherControlOfTheWindow)
{
    form->Combo1->setFocus();
    form->Log.clear();
    {
        ModalDriver driver({ModalDriver::Click("OK")});
        vcl::Application->ShowException(vcl::Exception("A box over the window"));
    }
    EXPECT_TRUE(form->Log.isEmpty());
    EXPECT_TRUE(form->Combo1->hasFocus());

    form->Combo1->SetFocus();
    form->Edit1->SetFocus();
    form->Combo1->SetFocus();
    EXPECT_EQ(form->Log, Strings({"ControlExit(Combo1)", "ControlExit(Edit1)"}));
}

TEST_F(GuiLayer, SetFocusOnADisabledOrHiddenControlRaisesTheLayersError)
{
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        form->Edit2->SetEnabled(!hide);
        form->Edit2->setVisible(!hide);
        if (!hide) form->Edit2->SetEnabled(false);
        try {
            form->Edit2->SetFocus();
            ADD_FAILURE() << "no error";
        } catch (const vcl::EInvalidOperation& error) {
            EXPECT_EQ(error.Message(), "Cannot focus a disabled or invisible window");
        }
        form->Edit2->SetEnabled(true);
        form->Edit2->setVisible(true);
    }
}

TEST_F(GuiLayer, EnterPressesTheFocusedButtonElseTheDefaultButton)
{
    struct Case {
        const char* what;
        QWidget* focus;
        Qt::KeyboardModifiers modifiers;
        bool defaultEnabled;
        QStringList log;
    };
    const std::vector<Case> cases = {
        {"in an edit", form->Edit1, Qt::NoModifier, true, Strings({"Button1Click(Button1)"})},
        {"in a combo", form->Combo1, Qt::NoModifier, true, Strings({"Button1Click(Button1)"})},
        {"on a radio button", form->Radio1, Qt::NoModifier, true, Strings({"Button1Click(Button1)"})},
        {"keypad Enter", form->Edit1, Qt::KeypadModifier, true, Strings({"Button1Click(Button1)"})},
        {"on the other button", form->Button2, Qt::NoModifier, true, Strings({"Button2Click(Button2)"})},
        {"with Shift", form->Edit1, Qt::ShiftModifier, true, {}},
        {"with Ctrl", form->Edit1, Qt::ControlModifier, true, {}},
        {"default disabled", form->Edit1, Qt::NoModifier, false, {}},
        {"in the memo", form->Memo1, Qt::NoModifier, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Button1->SetEnabled(c.defaultEnabled);
        c.focus->setFocus();
        form->Log.clear();
        QTest::keyClick(c.focus, c.modifiers & Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return, c.modifiers);
        EXPECT_EQ(Ran("Button"), c.log);
        form->Button1->SetEnabled(true);
    }
    EXPECT_EQ(form->Memo1->Text(), "\r\n");
}

TEST_F(GuiLayer, CloseAsksOnCloseAndTheActionDecides)
{
    form->CloseAction = vcl::caNone;
    form->Close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(vcl::Application->Terminated());

    form->CloseAction = vcl::caFree;
    form->windowHandle()->close();  // the window's own close command
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(vcl::Application->Terminated());  // the main form ends the program
    EXPECT_EQ(form->Log, Strings({"FormClose(TestForm)", "FormClose(TestForm)"}));
}

TEST_F(GuiLayer, KeyDownComesBeforeTheKeyReachesTheBoxAndAHandlerMaySwallowIt)
{
    struct Case {
        const char* what;
        QWidget* box;
        std::function<void(const vcl::TKeyEvent&)> bind;
        std::function<std::string()> text;
    };
    const std::vector<Case> cases = {
        {"edit", form->Edit1, [&](const vcl::TKeyEvent& h) { form->Edit1->OnKeyDown = h; },
            [&] { return form->Edit1->Text().Str(); }},
        {"combo", form->Combo1, [&](const vcl::TKeyEvent& h) { form->Combo1->OnKeyDown = h; },
            [&] { return form->Combo1->Text().Str(); }},
        {"memo", form->Memo1, [&](const vcl::TKeyEvent& h) { form->Memo1->OnKeyDown = h; },
            [&] { return form->Memo1->Text().Str(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList keys;
        c.bind([&](vcl::TObject* sender, vcl::Word& key, vcl::TShiftState) {
            keys << QStringLiteral("%1 %2 %3").arg(sender->objectName()).arg(key).arg(QString::fromStdString(c.text()));
            if (key == 'X') key = 0;  // swallowed: the box never sees it
        });
        c.box->setFocus();
        QTest::keyClicks(c.box, "aXb");
        const QString name = c.box->objectName();
        EXPECT_EQ(keys, QStringList({name + " 65 ", name + " 88 a", name + " 66 a"}));
        EXPECT_EQ(c.text(), "ab");
        c.bind({});
    }
}

TEST_F(GuiLayer, AButtonWithAModalResultEndsOnlyAModalDisplay)
{
    form->Button2->SetModalResult(vcl::mrOk);
    // Not shown modally: the press runs the handler and closes nothing.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(form->Log, Strings({"Button2Click(Button2)"}));
    EXPECT_TRUE(form->isVisible());

    // Shown modally, as a dialog of the program: the press ends the display with that result.
    TestForm dialog;
    dialog.Button2->SetModalResult(vcl::mrOk);
    int result = vcl::mrNone;
    {
        ModalDriver driver({[&dialog](QWidget*) { QTest::mouseClick(dialog.Button2, Qt::LeftButton); }});
        result = dialog.ShowModal();
        EXPECT_TRUE(driver.AllAnswered());
    }
    EXPECT_EQ(result, vcl::mrOk);
    // The handler runs after the result is set, and the close handler decides as for a close.
    const QStringList pressAndClose = dialog.Log.filter(QRegularExpression(QStringLiteral("^(Button|FormClose)")));
    EXPECT_EQ(pressAndClose, Strings({"Button2Click(Button2)", "FormClose(TestForm)"}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(form->isVisible());

    // A close handler that answers caNone keeps the display open; the next press ends it.
    TestForm refusing;
    refusing.Button2->SetModalResult(vcl::mrOk);
    refusing.CloseAction = vcl::caNone;
    refusing.Then["FormClose"] = [&refusing] {
        if (refusing.CloseAction != vcl::caNone) return;
        refusing.CloseAction = vcl::caHide;
        QTimer::singleShot(0, &refusing, [&refusing] {
            refusing.Log << QStringLiteral("still shown %1").arg(refusing.isVisible());
            QTest::mouseClick(refusing.Button2, Qt::LeftButton);
        });
    };
    {
        ModalDriver driver({[&refusing](QWidget*) { QTest::mouseClick(refusing.Button2, Qt::LeftButton); }});
        result = refusing.ShowModal();
    }
    EXPECT_EQ(result, vcl::mrOk);
    EXPECT_EQ(refusing.Log.filter(QRegularExpression(QStringLiteral("^(Button|FormClose|still)"))),
        Strings({"Button2Click(Button2)", "FormClose(TestForm)", "still shown 1", "Button2Click(Button2)",
            "FormClose(TestForm)"}));
    EXPECT_FALSE(refusing.isVisible());
}

// The window's own close command ends a modal display as Cancel does.
TEST_F(GuiLayer, AModalFormClosedByItsWindowReturnsCancel)
{
    TestForm dialog;
    int result = vcl::mrNone;
    {
        ModalDriver driver({ModalDriver::CloseBox()});
        result = dialog.ShowModal();
        EXPECT_TRUE(driver.AllAnswered());
    }
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_EQ(dialog.Log.filter(QRegularExpression(QStringLiteral("^FormClose"))), Strings({"FormClose(TestForm)"}));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(GuiLayer, AFormBesideTheMainOneHidesOrIsFreedAsItsCloseActionSays)
{
    struct Case {
        vcl::TCloseAction action;
        bool visible, freed;
    };
    for (const Case& c : std::vector<Case>{
             {vcl::caNone, true, false},
             {vcl::caHide, false, false},
             {vcl::caFree, false, true},
         }) {
        SCOPED_TRACE(static_cast<int>(c.action));
        QPointer<TestForm> other = new TestForm;
        other->CloseAction = c.action;
        other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other.data()));
        other->Close();
        EXPECT_EQ(other->Log, Strings({"FormClose(TestForm)"}));
        EXPECT_EQ(other->isVisible(), c.visible);
        EXPECT_FALSE(vcl::Application->Terminated());  // only the main form ends the program
        if (c.freed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return other.isNull(); }, 3000));
        } else {
            QCoreApplication::processEvents();
            EXPECT_FALSE(other.isNull());
            delete other.data();
        }
    }
}

TEST_F(GuiLayer, ShowModalRefusesAFormThatIsShownAlready)
{
    try {
        form->ShowModal();
        ADD_FAILURE() << "shown modally";
    } catch (const vcl::EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), "Cannot make a visible window modal");
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowModality(), Qt::NonModal);
}

TEST_F(GuiLayer, TheMemoWrapsAtWordsAndTabMovesTheFocusOn)
{
    vcl::TMemo& memo = *form->Memo1;
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo.SetText("kept");
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Tab);
    EXPECT_FALSE(memo.hasFocus());
    EXPECT_EQ(memo.Text(), "kept");
}

TEST_F(GuiLayer, AListBoxSelectionSetByTheProgramIsScrolledIntoView)
{
    Labels source;
    for (int i = 0; i < 100; ++i) source.labels.push_back("Entry" + std::to_string(i));
    vcl::TListBox& list = *form->List1;
    list.SetSource(&source);
    for (const int index : {99, 0, 57}) {
        SCOPED_TRACE(index);
        list.SetItemIndex(index);
        EXPECT_EQ(list.ItemIndex(), index);
        const QRect place = list.visualRect(list.model()->index(index, 0));
        EXPECT_TRUE(list.viewport()->rect().contains(place)) << place.y();
    }
    EXPECT_TRUE(form->Log.isEmpty());
}

// A box asked inside a call into Qt (Close runs OnClose) is input of its own; once it is
// answered, an error of the rest of OnClose still belongs to the handler that called Close.
TEST_F(GuiLayer, AnErrorAfterABoxAskedInsideACallIntoQtEndsTheOutermostHandler)
{
    form->CloseAction = vcl::caNone;
    form->Then["FormClose"] = [] {
        vcl::MessageDlg("Close?", {vcl::mbOK, vcl::mbCancel});
        throw vcl::Exception("Closing failed");
    };
    form->Then["Button2Click"] = [&] {
        form->Close();
        form->Log << "after Close";
    };
    ModalDriver driver({ModalDriver::Click("&OK"), ModalDriver::Click("OK")});
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(driver.Seen().size(), 2u);
    EXPECT_EQ(driver.Seen()[0].text, "Close?");
    EXPECT_EQ(driver.Seen()[1].text, "Closing failed.");
    EXPECT_EQ(form->Log, Strings({"Button2Click(Button2)", "FormClose(TestForm)"}));
    EXPECT_TRUE(form->isVisible());
}

// A modal form shown inside a call into Qt takes input of its own: an error of a handler in it
// is reported at once, while the form stays open, and the call that showed it goes on.
TEST_F(GuiLayer, AnErrorInAModalFormShownInsideACallIntoQtIsReportedAtOnce)
{
    TestForm dialog;
    dialog.Button2->SetModalResult(vcl::mrOk);
    dialog.Then["Button1Click"] = [] { throw vcl::Exception("Inside failed"); };
    form->CloseAction = vcl::caNone;
    form->Then["FormClose"] = [&] {
        dialog.ShowModal();
        form->Log << "dialog closed";
    };
    form->Then["Button2Click"] = [&] {
        form->Close();
        form->Log << "after Close";
    };
    bool openAtTheReport = false;
    ModalDriver driver({
        [&dialog](QWidget*) { QTest::mouseClick(dialog.Button1, Qt::LeftButton); },
        ModalDriver::Then([&](QWidget*) { openAtTheReport = dialog.isVisible(); }, ModalDriver::Click("OK")),
        [&dialog](QWidget*) { QTest::mouseClick(dialog.Button2, Qt::LeftButton); },
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_TRUE(driver.AllAnswered());
    ASSERT_EQ(driver.Seen().size(), 3u);
    EXPECT_EQ(driver.Seen()[1].text, "Inside failed.");
    EXPECT_TRUE(openAtTheReport);
    EXPECT_EQ(form->Log, Strings({"Button2Click(Button2)", "FormClose(TestForm)", "dialog closed", "after Close"}));
}
