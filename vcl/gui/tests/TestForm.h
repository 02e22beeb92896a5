#pragma once
// A small form built from TestForm.ui whose handlers write what ran into a
// log and then run what the test gives them.

#include "ui_TestForm.h"

#include "Application.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QStringList>

#include <functional>
#include <map>
#include <string>

class TestForm : public vcl::TForm, public Ui::TestForm {
    Q_OBJECT
public:
    TestForm();

    // Handler name -> what it does after logging itself.
    std::map<std::string, std::function<void()>> Then;
    QStringList Log;
    vcl::TCloseAction CloseAction = vcl::caHide;

    void FormCreate(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    void Edit1Change(vcl::TObject* Sender);
    void Edit2Change(vcl::TObject* Sender);
    void Combo1Change(vcl::TObject* Sender);
    void Combo1KeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);
    void ControlExit(vcl::TObject* Sender);
    void RadioClick(vcl::TObject* Sender);
    void List1Click(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);

private:
    void Ran(const std::string& handler, vcl::TObject* sender);
};
