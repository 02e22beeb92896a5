#include "Startup.h"

#include "About.h"
#include "Application.h"
#include "Sdimain.h"

void StartDesigner()
{
    vcl::Application->SetTitle("Kelvane");
    vcl::Application->CreateForm(MainForm);
    vcl::Application->CreateForm(AboutBox);
}
