#pragma once
// Module About: the About box, all of it in its stored layout (AboutBox.ui,
// built into these fields).

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TAboutBox : public vcl::TForm {
    Q_OBJECT
public:
    TAboutBox();

    vcl::TPanel* Panel1;
    vcl::TBitBtn* OKButton;
    vcl::TImage* ProgramIcon;
    vcl::TLabel* ProductName;
    vcl::TLabel* Version;
    vcl::TLabel* Copyright;
    vcl::TLabel* Comments;
};

extern TAboutBox* AboutBox;
