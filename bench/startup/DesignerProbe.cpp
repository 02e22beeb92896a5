// The designer's own start-up, ended after the first paint.

#include "Application.h"
#include "FirstPaint.h"
#include "Sdimain.h"
#include "Startup.h"

int main(int argc, char** argv)
{
    vcl::TApplication application(argc, argv);
    FirstPaint::HoldTheCaretForThePicture();
    StartDesigner();
    FirstPaint painted(*MainForm, [] { vcl::Application->Terminate(); });
    return vcl::Application->Run();
}
