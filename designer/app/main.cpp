// TORWICK: writes the skeleton of a new component class.

#include "About.h"
#include "Application.h"
#include "Sdimain.h"

int main(int argc, char** argv)
{
    vcl::TApplication application(argc, argv);
    vcl::Application->SetTitle("Kelvane");
    vcl::Application->CreateForm(MainForm);
    vcl::Application->CreateForm(AboutBox);
    return vcl::Application->Run();
}
