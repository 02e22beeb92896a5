// Before the form's header: the generated code names its window as the header names the global form.
#include "ui_MainForm.h"

#include "Sdimain.h"

#include "About.h"
#include "Dialogs.h"
#include "UnitWriter.h"

#include <QScopedValueRollback>

#include <optional>

using namespace vcl;

TMainForm* MainForm = nullptr;

namespace {

constexpr const char* StartNewComponent = "Start new component?";
constexpr const char* ReallyQuit = "Really Quit?";

// The layout object is a local of the constructor, so these copies are how the handlers reach the
// widgets later. A control added to the layout and used by a handler needs its line here.
void TakeComponents(TMainForm& form, const Ui::MainForm& layout)
{
    form.MainMenu = layout.MainMenu;
    form.FileMenu = layout.FileMenu;
    form.SaveItem = layout.SaveItem;
    form.ExitItem = layout.ExitItem;
    form.SaveDialog = layout.SaveDialog;
    form.Help1 = layout.Help1;
    form.About1 = layout.About1;
    form.StatusBar = layout.StatusBar;
    form.SpeedPanel = layout.SpeedPanel;
    form.SaveBtn = layout.SaveBtn;
    form.ExitBtn = layout.ExitBtn;
    form.CName = layout.CName;
    form.Label1 = layout.Label1;
    form.Label2 = layout.Label2;
    form.Label3 = layout.Label3;
    form.Label4 = layout.Label4;
    form.CBase = layout.CBase;
    form.CGroup = layout.CGroup;
    form.GroupBox1 = layout.GroupBox1;
    form.CProp = layout.CProp;
    form.PRead = layout.PRead;
    form.PType = layout.PType;
    form.PWrite = layout.PWrite;
    form.PDefault = layout.PDefault;
    form.PAdd = layout.PAdd;
    form.PRemove = layout.PRemove;
    form.PBox = layout.PBox;
    form.Label5 = layout.Label5;
    form.Label6 = layout.Label6;
    form.Label7 = layout.Label7;
    form.Label8 = layout.Label8;
    form.Label9 = layout.Label9;
    form.CComment = layout.CComment;
    form.BPublish = layout.BPublish;
    form.BPublic = layout.BPublic;
    form.New1 = layout.New1;
    form.NewBtn = layout.NewBtn;
}

}  // namespace

TMainForm::TMainForm()
{
    Ui::MainForm layout;
    layout.setupUi(this);
    TakeComponents(*this, layout);
    propertyListView_.emplace(properties_, *PBox);
    ReadLayout({
        {"ShowHint", Bind(&TMainForm::ShowHint)},
        {"ExitItemClick", Bind(&TMainForm::ExitItemClick)},
        {"SaveItemClick", Bind(&TMainForm::SaveItemClick)},
        {"About1Click", Bind(&TMainForm::About1Click)},
        {"FormCreate", Bind(&TMainForm::FormCreate)},
        {"CNameChange", Bind(&TMainForm::CNameChange)},
        {"CPropChange", Bind(&TMainForm::CPropChange)},
        {"PAddClick", Bind(&TMainForm::PAddClick)},
        {"PBoxClick", Bind(&TMainForm::PBoxClick)},
        {"PChange", Bind(&TMainForm::PChange)},
        {"FormClose", Bind(&TMainForm::FormClose)},
        {"PRemoveClick", Bind(&TMainForm::PRemoveClick)},
        {"New1Click", Bind(&TMainForm::New1Click)},
        {"ComboExit", Bind(&TMainForm::ComboExit)},
        {"ComboKey", Bind(&TMainForm::ComboKey)},
    });
}

void TMainForm::FormCreate(TObject*)
{
    // The lambda holds this form's address, so the form must exist whenever the application
    // reports a hint.
    Application->OnHint = [this](TObject* sender) { ShowHint(sender); };
    ResetComponent();
}

void TMainForm::ShowHint(TObject*) { StatusBar->SetCaption(Application->Hint()); }

void TMainForm::ResetComponent()
{
    const torwick::ComponentHeader afterReset;
    CName->SetText(afterReset.ClassName);
    CBase->SetText(afterReset.BaseClass);
    CGroup->SetText(afterReset.PalettePage);
    CComment->SetText(afterReset.Comment);
    properties_.Clear();
    BPublish->SetChecked(true);
    EmptyPropertyBoxes();
}

void TMainForm::New1Click(TObject*)
{
    if (MessageDlg(StartNewComponent, {mbYes, mbNo}) == mrYes) ResetComponent();
}

void TMainForm::SaveItemClick(TObject*)
{
    if (!SaveDialog->Execute()) return;
    torwick::WriteComponentUnit(SaveDialog->FileName(), Header(), properties_);
}

void TMainForm::ExitItemClick(TObject*) { Close(); }

void TMainForm::FormClose(TObject*, TCloseAction& Action)
{
    Action = MessageDlg(ReallyQuit, {mbOK, mbCancel}) == mrOk ? caFree : caNone;
}

void TMainForm::About1Click(TObject*) { AboutBox->ShowModal(); }

torwick::ComponentHeader TMainForm::Header() const
{
    return {CName->Text(), CBase->Text(), CGroup->Text(), CComment->Text()};
}

// ---- Property editing ---------------------------------------------------------------------------

void TMainForm::CNameChange(TObject*)
{
    // Without a class name, neither a property name can be typed nor a list entry picked.
    const bool named = !CName->Text().Empty();
    CProp->SetEnabled(named);
    PBox->SetEnabled(named);
}

// Typing a name proposes its accessors: "Width" puts "FWidth" into both PRead and PWrite and
// empties the default, replacing what stood there. The controls are enabled before the guard is
// tested, so that loading an entry enables them too.
void TMainForm::CPropChange(TObject*)
{
    const bool named = !CProp->Text().Empty();
    for (TControl* control : std::initializer_list<TControl*>{PType, PRead, PWrite, PDefault, BPublish, BPublic, PAdd})
        control->SetEnabled(named);
    // The guard of PBoxClick: a loaded entry keeps its own accessors and default.
    if (loadingEntry_) return;
    const ShortString field = ShortString("F") + CProp->Text();
    PRead->SetText(field);
    PWrite->SetText(field);
    PDefault->SetText("");
}

void TMainForm::PChange(TObject*)
{
    if (loadingEntry_) return;
    torwick::TPropVals values;
    ReadPropertyControls(CProp, PType, PRead, PWrite, PDefault, BPublish, BPublic, values);
    properties_.ReplaceIfPresent(std::move(values));
}

void TMainForm::PAddClick(TObject*)
{
    torwick::TPropVals values;
    ReadPropertyControls(CProp, PType, PRead, PWrite, PDefault, BPublish, BPublic, values);
    const int position = properties_.AddOrReplace(std::move(values));
    PBox->SetItemIndex(position);
    PBoxClick(PAdd);
    CProp->SetFocus();
    CProp->SelectAll();
}

void TMainForm::PBoxClick(TObject*)
{
    const int selected = PBox->ItemIndex();
    if (selected < 0) {
        PRemove->SetEnabled(false);
        return;
    }
    {
        const QScopedValueRollback loading(loadingEntry_, true);
        ShowPropertyValues(
            CProp, PType, PRead, PWrite, PDefault, BPublish, BPublic, properties_.EntryAt(selected).Values);
    }
    PRemove->SetEnabled(true);
}

void TMainForm::PRemoveClick(TObject*)
{
    const int selected = PBox->ItemIndex();
    properties_.RemoveAt(selected < 0 ? std::nullopt : std::optional<int>(selected));
    EmptyPropertyBoxes();
    PBoxClick(PRemove);
}

void TMainForm::EmptyPropertyBoxes()
{
    CProp->SetText("");
    PRead->SetText("");
    PWrite->SetText("");
    PDefault->SetText("");
}

// Setting these controls can raise their change handlers, so a caller passing a record from the
// list must have loadingEntry_ set.
void TMainForm::ShowPropertyValues(TEdit* NameBox, TComboBox* TypeBox, TEdit* ReadBox, TEdit* WriteBox,
    TEdit* DefaultBox, TRadioButton* PublishedButton, TRadioButton* PublicButton, const torwick::TPropVals& Values)
{
    NameBox->SetText(Values.PropName);
    TypeBox->SetText(Values.PropTypeName);
    ReadBox->SetText(Values.ReadSpec);
    WriteBox->SetText(Values.WriteSpec);
    DefaultBox->SetText(Values.DefaultValue);
    if (Values.IsPublished) PublishedButton->SetChecked(true);
    else PublicButton->SetChecked(true);
}

// The reverse of ShowPropertyValues. The published button alone decides visibility: unchecked
// means public, so the other button is not read.
void TMainForm::ReadPropertyControls(TEdit* NameBox, TComboBox* TypeBox, TEdit* ReadBox, TEdit* WriteBox,
    TEdit* DefaultBox, TRadioButton* PublishedButton, TRadioButton*, torwick::TPropVals& Values)
{
    Values.PropName = NameBox->Text();
    Values.PropTypeName = TypeBox->Text();
    Values.ReadSpec = ReadBox->Text();
    Values.WriteSpec = WriteBox->Text();
    Values.DefaultValue = DefaultBox->Text();
    Values.IsPublished = PublishedButton->Checked();
}

// ---- History combo boxes ------------------------------------------------------------------------

void TMainForm::ComboExit(TObject* Sender)
{
    // The cast is unchecked, so this handler may be bound only to TIniCombo controls; the same
    // holds for ComboKey.
    auto* box = static_cast<TIniCombo*>(Sender);
    const ShortString text = box->Text();
    // A text already in the history is not added twice, and nothing is saved.
    if (box->IndexOf(text) >= 0) return;
    box->Items().Add(text);
    box->SaveItems();
    box->LoadItems();
    // The row is looked up again after the reload instead of being remembered from the Add.
    box->SetItemIndex(box->IndexOf(text));
}

void TMainForm::ComboKey(TObject* Sender, Word& Key, TShiftState Shift)
{
    // The whole shift state must match: Ctrl+Delete is taken, while Delete alone or
    // Ctrl+Shift+Delete is ignored.
    if (Key != VK_DELETE || Shift != TShiftState{ssCtrl}) return;
    auto* box = static_cast<TIniCombo*>(Sender);
    // The entry is found by the box's text, so this must come before the text is cleared. A text
    // not in the history is still cleared, but no entry is deleted.
    const int match = box->IndexOf(box->Text());
    if (match >= 0) box->Items().Delete(match);
    box->SetText("");
    box->SaveItems();
}
