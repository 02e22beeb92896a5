// Before the form's header: the generated code names its window as the header names the global form.
#include "ui_AboutBox.h"

#include "About.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox()
{
    Ui::AboutBox layout;
    layout.setupUi(this);
    Panel1 = layout.Panel1;
    OKButton = layout.OKButton;
    ProgramIcon = layout.ProgramIcon;
    ProductName = layout.ProductName;
    Version = layout.Version;
    Copyright = layout.Copyright;
    Comments = layout.Comments;
    ReadLayout({});
}
