// The Tonvale program: the main window ShapedForm is loaded and shown; the program ends when the
// last form unloads. What differs between the shipped program and the test-only one lives behind
// ProgramSeam.
#include "mainwindow/ProgramSeam.h"
#include "mainwindow/ShapedForm.h"

#include "forms/Runtime.h"

#include <QApplication>

int main(int argc, char** argv)
{
    tv::forms::prepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonvale"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<tonvale::ProgramSeam> seam = tonvale::makeProgramSeam();
    seam->prepare();

    tonvale::ShapedForm mainWindow;
    mainWindow.Load();
    mainWindow.Show();
    seam->shown(mainWindow);

    return QApplication::exec();
}
