#pragma once
// Module About: the About box, all of it in its stored layout.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "ui_AboutBox.h"

class TAboutBox : public vcl::TForm, public Ui::AboutBox {
    Q_OBJECT
public:
    TAboutBox();
};

extern TAboutBox* AboutBox;
