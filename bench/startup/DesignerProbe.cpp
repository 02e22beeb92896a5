// The designer's start-up exactly as main() runs it, ended after the first paint.

#include "About.h"
#include "Application.h"
#include "FirstPaint.h"
#include "Sdimain.h"

int main(int argc, char** argv)
{
    vcl::TApplication application(argc, argv);
    vcl::Application->SetTitle("Kelvane");
    vcl::Application->CreateForm(MainForm);
    vcl::Application->CreateForm(AboutBox);
    FirstPaint painted(*MainForm, [] { vcl::Application->Terminate(); });
    return vcl::Application->Run();
}
