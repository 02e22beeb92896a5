#pragma once
// Module Sdimain: the designer's main window. The window owns the component
// definition: the header values live in CName, CBase, CGroup and CComment,
// the property list behind PBox, which shows it without a copy.

#include "Application.h"
#include "ComponentDefinition.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "PropertyListView.h"
#include "StdCtrls.h"
#include "ui_MainForm.h"

#include <optional>

class TMainForm : public vcl::TForm, public Ui::MainForm {
    Q_OBJECT
public:
    TMainForm();

    void ShowHint(vcl::TObject* Sender);
    void ExitItemClick(vcl::TObject* Sender);
    void SaveItemClick(vcl::TObject* Sender);
    void About1Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);
    void CNameChange(vcl::TObject* Sender);
    void CPropChange(vcl::TObject* Sender);
    void PAddClick(vcl::TObject* Sender);
    void PBoxClick(vcl::TObject* Sender);
    void PChange(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    void PRemoveClick(vcl::TObject* Sender);
    void New1Click(vcl::TObject* Sender);
    void ComboExit(vcl::TObject* Sender);
    void ComboKey(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);

    void ResetComponent();
    void ShowPropertyValues(vcl::TEdit* NameBox, vcl::TComboBox* TypeBox, vcl::TEdit* ReadBox, vcl::TEdit* WriteBox,
        vcl::TEdit* DefaultBox, vcl::TRadioButton* PublishedButton, vcl::TRadioButton* PublicButton,
        const torwick::TPropVals& Values);
    void ReadPropertyControls(vcl::TEdit* NameBox, vcl::TComboBox* TypeBox, vcl::TEdit* ReadBox, vcl::TEdit* WriteBox,
        vcl::TEdit* DefaultBox, vcl::TRadioButton* PublishedButton, vcl::TRadioButton* PublicButton,
        torwick::TPropVals& Values);

    // The definition as it stands: the header read from the controls now,
    // and the one property list that the window owns.
    const torwick::ComponentDefinition& Component();

private:
    torwick::ComponentDefinition component_;
    // Built once PBox exists; as a member it is gone before the form deletes PBox.
    std::optional<PropertyListView> propertyListView_;
    // True while PBoxClick loads the selected entry into the controls.
    bool loadingEntry_ = false;
};

extern TMainForm* MainForm;
