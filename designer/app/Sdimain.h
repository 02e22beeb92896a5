#pragma once
// Module Sdimain: the designer's main window. The window owns the component
// definition: the header values live in CName, CBase, CGroup and CComment,
// the property list behind PBox, which shows it without a copy. Its layout,
// MainForm.ui, is built into these fields and stays private to this folder.

#include "Application.h"
#include "ComponentDefinition.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Inicombo.h"
#include "PropertyListView.h"
#include "SaveDialog.h"
#include "StdCtrls.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <optional>

class TMainForm : public vcl::TForm {
    Q_OBJECT
public:
    TMainForm();

    QMenuBar* MainMenu;
    QMenu* FileMenu;
    QAction* SaveItem;
    QAction* ExitItem;
    vcl::TSaveDialog* SaveDialog;
    QMenu* Help1;
    QAction* About1;
    vcl::TPanel* StatusBar;
    vcl::TPanel* SpeedPanel;
    vcl::TSpeedButton* SaveBtn;
    vcl::TSpeedButton* ExitBtn;
    vcl::TEdit* CName;
    vcl::TLabel* Label1;
    vcl::TLabel* Label2;
    vcl::TLabel* Label3;
    vcl::TLabel* Label4;
    TIniCombo* CBase;
    TIniCombo* CGroup;
    vcl::TGroupBox* GroupBox1;
    vcl::TEdit* CProp;
    vcl::TEdit* PRead;
    TIniCombo* PType;
    vcl::TEdit* PWrite;
    vcl::TEdit* PDefault;
    vcl::TButton* PAdd;
    vcl::TButton* PRemove;
    vcl::TListBox* PBox;
    vcl::TLabel* Label5;
    vcl::TLabel* Label6;
    vcl::TLabel* Label7;
    vcl::TLabel* Label8;
    vcl::TLabel* Label9;
    vcl::TMemo* CComment;
    vcl::TRadioButton* BPublish;
    vcl::TRadioButton* BPublic;
    QAction* New1;
    vcl::TSpeedButton* NewBtn;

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

    // The property list that the window owns, behind PBox.
    const torwick::PropertyList& Properties() const { return properties_; }

private:
    // The header values as their controls hold them now, for the writer.
    torwick::ComponentHeader Header() const;
    void EmptyPropertyBoxes();

    torwick::PropertyList properties_;
    // Built once PBox exists; as a member it is gone before the form deletes PBox.
    std::optional<PropertyListView> propertyListView_;
    // True while PBoxClick loads the selected entry into the controls. The change handlers that
    // the load raises then propose no accessors and write nothing back, so that every entry,
    // the one being loaded too, stays as it was.
    bool loadingEntry_ = false;
};

extern TMainForm* MainForm;
