#include "Startup.h"

#include "About.h"
#include "Application.h"
#include "Sdimain.h"

#include <QIcon>

namespace {

// The window's own icon (_NET_WM_ICON) at every size a window manager or panel shows, each drawn
// from the grid, none scaled by the desktop.
QIcon ProgramIcon()
{
    QIcon icon(QStringLiteral(":/torwick/ProgramIcon.xpm"));
    for (const int size : {16, 22, 24, 48, 64, 128})
        icon.addFile(QStringLiteral(":/torwick/ProgramIcon-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

void StartDesigner()
{
    vcl::Application->SetTitle("Kelvane");
    vcl::Application->CreateForm(MainForm);
    MainForm->setWindowIcon(ProgramIcon());
    vcl::Application->CreateForm(AboutBox);
}
