// A QGuiApplication, for tests of the drawing layer that use no widgets.
#include "TestApplication.h"

#include <QGuiApplication>

std::unique_ptr<QCoreApplication> tonvale::test::startApplication(int& argc, char** argv)
{
    choosePlatform();
    return std::make_unique<QGuiApplication>(argc, argv);
}
