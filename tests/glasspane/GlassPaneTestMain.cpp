// Runs the control's tests inside one QApplication: on Qt's offscreen platform, or on the X
// display named by TONVALE_TEST_DISPLAY for the desktop tests (which skip without one).
#include "forms/Runtime.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("GLASSPANE_TEST_ON_DISPLAY") && qEnvironmentVariableIsSet("TONVALE_TEST_DISPLAY")) {
        qputenv("DISPLAY", qgetenv("TONVALE_TEST_DISPLAY"));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tv::forms::prepareApplication();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
