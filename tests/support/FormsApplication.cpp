// A QApplication with the forms runtime's scaling rules, for tests of the forms runtime and of
// the control.
#include "TestApplication.h"

#include "forms/Runtime.h"

#include <QApplication>

std::unique_ptr<QCoreApplication> tonvale::test::startApplication(int& argc, char** argv)
{
    choosePlatform();
    tv::forms::prepareApplication();
    return std::make_unique<QApplication>(argc, argv);
}
