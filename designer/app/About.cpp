#include "About.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox()
{
    setupUi(this);
    ReadLayout({});
}
