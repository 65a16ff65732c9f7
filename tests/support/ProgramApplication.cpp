// The application as the program makes it: the forms runtime's scaling rules and the program's
// name, for tests of the application's layers.
#include "TestApplication.h"

#include "forms/Runtime.h"

#include <QApplication>

std::unique_ptr<QCoreApplication> tonvale::test::startApplication(int& argc, char** argv)
{
    choosePlatform();
    tv::forms::prepareApplication();
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonvale"));
    return application;
}
