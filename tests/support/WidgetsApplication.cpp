// A plain QApplication, for tests of the system layer (no forms runtime linked).
#include "TestApplication.h"

#include <QApplication>

std::unique_ptr<QCoreApplication> tonvale::test::startApplication(int& argc, char** argv)
{
    choosePlatform();
    return std::make_unique<QApplication>(argc, argv);
}
