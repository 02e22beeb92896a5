// The fair floor: the designer's two stored layouts built by plain Qt (the uic
// classes over Qt's own widgets, each in a main window), with no layer and no
// handlers, ended after the first paint.

#include "FirstPaint.h"
#include "ui_AboutBox.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow mainWindow;
    Ui::MainForm mainForm;
    mainForm.setupUi(&mainWindow);
    QMainWindow aboutWindow;
    Ui::AboutBox aboutBox;
    aboutBox.setupUi(&aboutWindow);
    // The size the designer's window takes on the offscreen screen, as the bare window has.
    mainWindow.resize(502, 380);
    mainWindow.show();
    FirstPaint painted(mainWindow, [] { QCoreApplication::exit(0); });
    return application.exec();
}
