#include "TestForm.h"

TestForm::TestForm()
{
    setupUi(this);
    ReadLayout({
        {"FormCreate", Bind(&TestForm::FormCreate)},
        {"FormClose", Bind(&TestForm::FormClose)},
        {"Edit1Change", Bind(&TestForm::Edit1Change)},
        {"Edit2Change", Bind(&TestForm::Edit2Change)},
        {"Combo1Change", Bind(&TestForm::Combo1Change)},
        {"Combo1KeyDown", Bind(&TestForm::Combo1KeyDown)},
        {"ControlExit", Bind(&TestForm::ControlExit)},
        {"RadioClick", Bind(&TestForm::RadioClick)},
        {"List1Click", Bind(&TestForm::List1Click)},
        {"Button1Click", Bind(&TestForm::Button1Click)},
        {"Button2Click", Bind(&TestForm::Button2Click)},
    });
}

void TestForm::Ran(const std::string& handler, vcl::TObject* sender)
{
    // A sender named Edit1 gives "Edit1Change(Edit1)"; a null sender leaves the bare handler name.
    Log << QString::fromStdString(handler) + (sender ? "(" + sender->objectName() + ")" : QString());
    // Looking up with find adds no entry to Then, and an empty function is skipped because calling
    // it would throw.
    if (const auto then = Then.find(handler); then != Then.end() && then->second) then->second();
}

void TestForm::FormCreate(vcl::TObject* Sender) { Ran("FormCreate", Sender); }
void TestForm::FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action)
{
    Action = CloseAction;
    Ran("FormClose", Sender);
}
void TestForm::Edit1Change(vcl::TObject* Sender) { Ran("Edit1Change", Sender); }
void TestForm::Edit2Change(vcl::TObject* Sender) { Ran("Edit2Change", Sender); }
void TestForm::Combo1Change(vcl::TObject* Sender) { Ran("Combo1Change", Sender); }
namespace {

// The state holds key when adding key changes nothing.
bool Holds(vcl::TShiftState shift, vcl::TShift key) { return vcl::TShiftState(shift).Include(key) == shift; }

}  // namespace

void TestForm::Combo1KeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift)
{
    Log << QStringLiteral("Combo1KeyDown %1%2%3%4")
               .arg(Key)
               .arg(Holds(Shift, vcl::ssShift) ? " Shift" : "")
               .arg(Holds(Shift, vcl::ssCtrl) ? " Ctrl" : "")
               .arg(Holds(Shift, vcl::ssAlt) ? " Alt" : "");
    (void)Sender;
}
void TestForm::ControlExit(vcl::TObject* Sender) { Ran("ControlExit", Sender); }
void TestForm::RadioClick(vcl::TObject* Sender) { Ran("RadioClick", Sender); }
void TestForm::List1Click(vcl::TObject* Sender) { Ran("List1Click", Sender); }
void TestForm::Button1Click(vcl::TObject* Sender) { Ran("Button1Click", Sender); }
void TestForm::Button2Click(vcl::TObject* Sender) { Ran("Button2Click", Sender); }
