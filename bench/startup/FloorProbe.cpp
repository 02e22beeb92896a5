// The floor: the least a Qt program with a main window, a menu and a status line does.

#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Floor");
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction("&New");
    file->addAction("&Save...");
    file->addSeparator();
    file->addAction("E&xit");
    window.menuBar()->addMenu("&Help")->addAction("&About...");
    window.statusBar()->showMessage("");
    window.resize(502, 380);
    window.show();
    FirstPaint painted(window, [] { QCoreApplication::exit(0); });
    return application.exec();
}
